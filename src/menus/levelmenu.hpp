// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The level menu (F3): four levels, load, save, quit.
#pragma once
#include "menus/menukey.hpp"

extern const char* const LevelItems[7];  // UTF-8 in the source, 22 characters each
void LevelMenu(MenuKeyPair& MenuKey);
