// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The saved puzzle, MIRAKO.SAV: one value a line, CR LF between lines, none after the last.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "puzzle/board.hpp"

constexpr char SaveFileName[] = "MIRAKO.SAV";
// Far more than any puzzle needs (806 short lines); anything bigger is not ours.
constexpr size_t MaxSaveFileBytes = 65536;

// What the file holds, as the program reads and writes it.
struct SavedPuzzle {
  std::string PictureName;  // code page 437, at most 80 characters
  std::string PictureKind;  // "SCR" or "PCX"
  int16_t GridRows = 0, GridCols = 0;
  int16_t CellWidth = 0, CellHeight = 0;
  int16_t PieceCount = 0;               // the number of slot lines
  int16_t Numbers[MaxPieces + 1] = {};  // slot s holds the piece whose home is Numbers[s]
};

// Why a file was refused.
enum class SaveFault {
  None,
  TooShort,        // fewer than the six header lines and one slot
  NotANumber,      // a line where a number belongs holds something else (an empty line too)
  OutOfRange,      // a number outside 16 bits
  BadName,         // the picture name is not a plain file name of the current directory
  BadKind,         // neither SCR nor PCX
  BadGrid,         // the cells do not tile 640 x 350, or more than 800 of them
  TooManySlots,    // more than 800 slot lines
  CountMismatch,   // slot lines other than rows x columns
  BadNumber,       // a piece number outside 1 to the piece count
  RepeatedNumber,  // a piece number in two slots
};

// Reads a saved puzzle from the file's bytes and checks that it forms a puzzle this program can
// build: a grid that tiles the screen and a permutation of the pieces. Trusts nothing in bytes.
SaveFault ParseSavedPuzzle(std::string_view bytes, SavedPuzzle& puzzle);
// The file's bytes for a puzzle.
std::string SavedPuzzleText(const SavedPuzzle& puzzle);

// The puzzle in play, as SavePuzzle writes it.
void PuzzleInPlay(SavedPuzzle& puzzle);
void SavePuzzle();
void LoadPuzzle();
// Rebuilds a checked puzzle's board from its picture, the frame at cell (0, 0) and page 1 shown;
// false when the picture did not load (its loader has said why; page 1 is active).
bool BuildSavedPuzzle(const SavedPuzzle& saved);
