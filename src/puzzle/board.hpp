// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The board model: the grid of the current level, the pieces as image blocks, the board, the
// cursor and the game flags.
#pragma once
#include <cstdint>

constexpr int MaxPieces = 800;

struct PieceRec {
  uint8_t* Image;  // image block of PieceImageSize bytes, owned by the board slot holding it
  int16_t Number;  // the piece's home slot
};

struct LevelGrid {
  int16_t Cols, Rows;
};
constexpr LevelGrid Levels[4] = {{8, 5}, {10, 7}, {20, 14}, {32, 25}};

struct GameState {
  PieceRec Board[MaxPieces + 1];     // slots 1 to PieceCount
  uint8_t* CutStore[MaxPieces + 1];  // entry n: the block cut from slot n
  int16_t GridCols, GridRows;
  int16_t CellWidth, CellHeight;
  int16_t PieceCount;
  uint16_t PieceImageSize;
  int16_t CursorCol, CursorRow;
  bool PictureLoaded, BoardEmpty, LevelChosen, PuzzleReady, GameLoaded, LoadFailed;
  uint8_t* NoticeSave;  // the area under the shuffling notice
  uint16_t NoticeSaveSize;
};
extern GameState Game;

inline int16_t SlotOf(int16_t col, int16_t row) {
  return static_cast<int16_t>(col + row * Game.GridCols + 1);
}

void DiscardBoard(int16_t count);
void ResetGameState();  // frees every block a board or notice holds; flags as at start
