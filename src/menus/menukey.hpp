// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The two-byte key result by which menus ask the main-menu loop for another menu.
#pragma once
#include <cstdint>

struct MenuKeyPair {
  uint8_t Ch;    // last key's character; 0 extended; 13 ENTER; 27 ESC; 255 none
  uint8_t Scan;  // last extended key's scan code; 255 none
};
