// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The PC speaker and the delay loop.
#pragma once
#include <cstdint>

void Sound(uint16_t hz);  // tone until NoSound
void NoSound();
void Delay(uint16_t ms);  // the only wait on the clock
