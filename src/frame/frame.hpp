// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The program frame: start-up, title screen, exit.
#pragma once

[[noreturn]] void RunMirako();  // the start-up sequence; ends through Halt
// The start-up sequence with the title and the first menus replaced by resume, which puts a board
// in play as it was (a host that kept the tab's game across a reload); when it cannot, it has
// said why and the menus follow, as after a failed load.
[[noreturn]] void ResumeMirako(bool (*resume)());
void InitScreen();
void TitleScreen();
void ResetAllState();  // every subsystem and the platform, as before a fresh start
// The picture menu found no picture in the folder (and so the program ended there).
bool NoPictureFound();
