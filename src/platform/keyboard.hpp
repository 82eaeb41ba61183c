// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The BIOS keyboard buffer as the program reads it: a character, and for an extended key
// a 0 followed by its scan code at the next read.
#pragma once
#include <cstdint>

bool KeyPressed();  // never waits; true also while an extended key's scan code is due
uint8_t ReadKey();  // waits for a key

// Host side: a key arrives (ch 0 for an extended key, whose scan code follows).
void KeyboardPush(uint8_t ch, uint8_t scan);
bool KeyboardEmpty();  // no key and no pending scan code
void KeyboardReset();

// Scan codes the program uses.
namespace ScanCode {
constexpr uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67,
                  F10 = 68;
constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                  PgDn = 81;
}  // namespace ScanCode
