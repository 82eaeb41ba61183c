// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The tab's own record of the game in play, so a reload (a phone dropping the tab, "reopen closed
// tab") comes back to the same board. It lives in the tab's session storage, never in the game's
// folder, and is read like any file from outside.
#pragma once
#include <string>
#include <string_view>

#include "savefile/savefile.hpp"

struct TabGame {
  SavedPuzzle Puzzle;  // the picture, the grid and the pieces, as MIRAKO.SAV holds them
  int16_t CursorCol = 0, CursorRow = 0;
  int16_t FirstCol = -1, FirstRow = -1;  // the selection mark; -1 when none
  bool Solved = false;
  bool WholePicture = false;  // TAB: the whole picture was shown
};

// The record's text, and its reading: false unless it reads back whole and is a board of one of
// the levels, with its cursor and mark on the grid.
std::string TabRecordText(const TabGame& game);
bool ParseTabRecord(std::string_view text, TabGame& game);

// The game in play now; false when there is no board.
bool CurrentTabGame(TabGame& game);
// Puts the recorded game back on the screen as it was; false when its picture did not load.
bool ResumeTabGame(const TabGame& game);

// Keeps the game in play in the tab's record (none while there is no board), when it changed.
void KeepTabGame(bool solved);
// Reads the tab's record at start; true when it holds a game to come back to.
bool TakeTabRecord();
// The program from that game on, in place of the title.
[[noreturn]] void RunRecordedGame();
