// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The SCR reader: EGA Paint pictures, raw or compressed, with their own palette.
#pragma once
#include <cstdint>
#include <string_view>

constexpr uint16_t ScrLoaded = 0;
constexpr uint16_t ScrCannotOpen = 1;
constexpr uint16_t ScrReadFailed = 2;
uint16_t ReadScr(std::string_view name, uint16_t page);  // opens name + ".SCR"
