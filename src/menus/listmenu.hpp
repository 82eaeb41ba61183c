// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The list menu behind the picture and level menus.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "menus/menukey.hpp"

// items[0] is item 1, each in code page 437 as the caller drew it; selection is 1-based, 0 for
// a menu closed without a choice.
void RunListMenu(int16_t left, int16_t top, int16_t right, int16_t count,
                 std::vector<std::string> items, int16_t& selection, MenuKeyPair& MenuKey);
