// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The board model: the pieces' image blocks belong to the board slots until DiscardBoard.
#include "puzzle/board.hpp"

#include "platform/memory.hpp"

GameState Game;

void DiscardBoard(int16_t count) {
  if (Game.BoardEmpty) return;
  if (count > MaxPieces) count = MaxPieces;
  for (int s = 1; s <= count; ++s) FreeMem(Game.Board[s].Image, Game.PieceImageSize);
  Game.BoardEmpty = true;
}

void ResetGameState() {
  // Whatever a board, a half-finished cut or a notice still holds (a game ended mid-way).
  for (int s = 1; s <= MaxPieces; ++s) {
    FreeMem(Game.Board[s].Image, Game.PieceImageSize);
    FreeMem(Game.CutStore[s], Game.PieceImageSize);
  }
  FreeMem(Game.NoticeSave, Game.NoticeSaveSize);
  Game = GameState{};
  Game.BoardEmpty = true;
}
