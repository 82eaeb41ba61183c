// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The program frame: start-up, title screen, exit.
#pragma once

[[noreturn]] void RunMirako();  // the start-up sequence; ends through Halt
void InitScreen();
void TitleScreen();
void ResetAllState();  // every subsystem and the platform, as before a fresh start
// The picture menu found no picture in the folder (and so the program ended there).
bool NoPictureFound();
