// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The saved-puzzle reader on arbitrary bytes: it never reads outside the input, and whatever it
// accepts is a puzzle the board can be built from and reads back the same once written.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "savefile/savefile.hpp"

namespace {
void Require(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SavedPuzzle puzzle, again;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (ParseSavedPuzzle(bytes, puzzle) != SaveFault::None) return 0;

  Require(puzzle.GridCols >= 1 && puzzle.GridRows >= 1);
  Require(puzzle.GridCols * puzzle.CellWidth == 640 && puzzle.GridRows * puzzle.CellHeight == 350);
  Require(puzzle.PieceCount == puzzle.GridCols * puzzle.GridRows && puzzle.PieceCount <= MaxPieces);
  bool seen[MaxPieces + 1] = {};
  for (int s = 1; s <= puzzle.PieceCount; ++s) {
    int16_t n = puzzle.Numbers[s];
    Require(n >= 1 && n <= puzzle.PieceCount && !seen[n]);
    seen[n] = true;
  }

  Require(ParseSavedPuzzle(SavedPuzzleText(puzzle), again) == SaveFault::None);
  Require(again.PictureName == puzzle.PictureName && again.PictureKind == puzzle.PictureKind);
  Require(again.PieceCount == puzzle.PieceCount);
  for (int s = 1; s <= puzzle.PieceCount; ++s) Require(again.Numbers[s] == puzzle.Numbers[s]);
  return 0;
}
