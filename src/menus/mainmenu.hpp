// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The main-menu loop: runs the menu bar until a puzzle can be played.
#pragma once
void MainMenuLoop();
