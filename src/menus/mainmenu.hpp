// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The main-menu loop: runs the menu bar until a puzzle can be played.
#pragma once
void MainMenuLoop();
// While the loop runs (a menu, a panel or the bar is up): the page shows the whole screen then.
extern bool MainMenuRunning;
