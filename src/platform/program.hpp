// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Ending the program. Halt unwinds to the entry point of whichever host runs the game, so one
// process (a test) can run many games.
#pragma once

struct ProgramHalt {
  int code;
};
[[noreturn]] void Halt(int code);

// Called at the next poll after the host asked to quit (the window was closed).
void SetQuitHandler(void (*handler)());
