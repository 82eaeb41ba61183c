// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The help (F1) and about (F4) panels.
#pragma once
#include "menus/menukey.hpp"

void HelpPanel(MenuKeyPair& MenuKey);
void AboutPanel(MenuKeyPair& MenuKey);
