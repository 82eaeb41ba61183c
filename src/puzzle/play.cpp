// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The play loop: keys and mouse move the frame, two selections swap two pieces.
#include "puzzle/play.hpp"

#include <algorithm>
#include <utility>

#include "frame/wait.hpp"
#include "menus/mainmenu.hpp"
#include "platform/graphics.hpp"
#include "platform/host.hpp"
#include "platform/keyboard.hpp"
#include "platform/speaker.hpp"
#include "pointer/pointer.hpp"
#include "puzzle/board.hpp"
#include "puzzle/cutting.hpp"

PlayState Play;

namespace {
bool IsFirstCell(int col, int row) { return col == Play.FirstCol && row == Play.FirstRow; }

void PutCell(int col, int row) {
  PutImage(static_cast<int16_t>(col * Game.CellWidth), static_cast<int16_t>(row * Game.CellHeight),
           Game.Board[SlotOf(static_cast<int16_t>(col), static_cast<int16_t>(row))].Image, CopyPut);
}

// The frame is erased by putting the cell's own piece back; it lies wholly inside the cell.
void EraseFrame(int col, int row) { PutCell(col, row); }

void DropSelection() {
  Play.SelectCount = 0;
  Play.FirstCol = -1;
  Play.FirstRow = -1;
}

// ENTER or a left click. True when it swapped.
bool Select() {
  ++Play.SelectCount;
  if (Play.SelectCount == 1) {
    Play.FirstCol = Game.CursorCol;
    Play.FirstRow = Game.CursorRow;
    return false;
  }
  std::swap(Game.Board[SlotOf(Game.CursorCol, Game.CursorRow)],
            Game.Board[SlotOf(Play.FirstCol, Play.FirstRow)]);
  PutCell(Game.CursorCol, Game.CursorRow);
  PutCell(Play.FirstCol, Play.FirstRow);
  DropSelection();
  CheckSolved();
  return true;
}

void RunMenu() {
  SetLineStyle(SolidLn, 0, NormWidth);
  MainMenuLoop();
  SetLineStyle(SolidLn, 0, ThickWidth);
  // A board built while the menu was open starts without a selection.
  if (Game.LevelChosen || Game.GameLoaded) {
    DropSelection();
    Play.Parked = false;
  }
  // A new level, a loaded puzzle or a new picture (which empties the board) is no longer solved.
  if (Game.LevelChosen || Game.GameLoaded || Game.BoardEmpty) HostSetSolved(false);
}

void MoveCursor(uint8_t scan) {
  int dc = 0, dr = 0;
  switch (scan) {
    case ScanCode::Home:
      dc = -1, dr = -1;
      break;
    case ScanCode::Up:
      dr = -1;
      break;
    case ScanCode::PgUp:
      dc = 1, dr = -1;
      break;
    case ScanCode::Left:
      dc = -1;
      break;
    case ScanCode::Right:
      dc = 1;
      break;
    case ScanCode::End:
      dc = -1, dr = 1;
      break;
    case ScanCode::Down:
      dr = 1;
      break;
    case ScanCode::PgDn:
      dc = 1, dr = 1;
      break;
    default:
      break;
  }
  int col = Game.CursorCol + dc, row = Game.CursorRow + dr;
  if (col > Game.GridCols - 1) col = 0;
  if (col < 0) col = Game.GridCols - 1;
  if (row > Game.GridRows - 1) row = 0;
  if (row < 0) row = Game.GridRows - 1;
  Game.CursorCol = static_cast<int16_t>(col);
  Game.CursorRow = static_cast<int16_t>(row);
}

void KeyboardPart() {
  Play.LastKey = ReadKey();
  if (Play.LastKey == 13) Select();
  if (Play.LastKey == 0) {
    Play.LastKey = ReadKey();
    if (!IsFirstCell(Game.CursorCol, Game.CursorRow)) EraseFrame(Game.CursorCol, Game.CursorRow);
    MoveCursor(Play.LastKey);
  }
  if (Play.LastKey == 9) {
    SetVisualPage(0);
    WaitKeyOrClick();
    SetVisualPage(1);
  }
  if (Play.LastKey == 27) RunMenu();
  ParkPointerAtCursor();
  DrawCursorFrame(Game.CursorCol, Game.CursorRow);
}

void MousePart() {
  uint16_t buttons;
  MouseRead(buttons, Mouse.PointerX, Mouse.PointerY);
  Mouse.PrevPointerX = Mouse.PointerX;
  Mouse.PrevPointerY = Mouse.PointerY;
  // The pointer's cell, kept on the grid: a grid from a saved file need not cover the screen.
  int col = Game.CursorCol, row = Game.CursorRow;
  if (Game.CellWidth > 0 && Game.CellHeight > 0) {
    col = std::min(Mouse.PointerX / Game.CellWidth, Game.GridCols - 1);
    row = std::min(Mouse.PointerY / Game.CellHeight, Game.GridRows - 1);
  }
  bool swapped = false;
  if (MouseButtonDown(1)) {
    while (MouseButtonDown(1)) {
    }
    swapped = Select();
  }
  bool moved = !(Play.Parked && Mouse.PointerX == Play.ParkedX && Mouse.PointerY == Play.ParkedY);
  if (moved) Play.Parked = false;
  if (moved && (col != Game.CursorCol || row != Game.CursorRow)) {
    if (!IsFirstCell(Game.CursorCol, Game.CursorRow)) EraseFrame(Game.CursorCol, Game.CursorRow);
    Game.CursorCol = static_cast<int16_t>(col);
    Game.CursorRow = static_cast<int16_t>(row);
    DrawCursorFrame(Game.CursorCol, Game.CursorRow);
  }
  if (swapped) DrawCursorFrame(Game.CursorCol, Game.CursorRow);
  if (MouseButtonDown(2)) {
    while (MouseButtonDown(2)) {
    }
    RunMenu();
  }
}
}  // namespace

void ParkPointerAtCursor() {
  if (!Mouse.MousePresent) return;
  int16_t x = static_cast<int16_t>(Game.CursorCol * Game.CellWidth);
  int16_t y = static_cast<int16_t>(Game.CursorRow * Game.CellHeight);
  MouseSetPos(x, y);
  Play.Parked = true;
  Play.ParkedX = std::clamp<int16_t>(x, 0, PointerMaxX);
  Play.ParkedY = std::clamp<int16_t>(y, 0, PointerMaxY);
}

void PlayLoop() {
  DropSelection();
  Play.Parked = false;
  ResumePlayLoop();
}

void ResumePlayLoop() {
  for (;;) {
    if (KeyPressed()) KeyboardPart();
    if (Mouse.MousePresent) MousePart();
  }
}

void CheckSolved() {
  int count = std::min<int>(Game.PieceCount, MaxPieces);
  for (int s = 1; s <= count; ++s) {
    if (Game.Board[s].Number != s) {
      HostSetSolved(false);  // a swap away from the finished picture
      return;
    }
  }
  HostSetSolved(true);
  for (int run = 0; run < 3; ++run) {
    for (int t = 1; t <= 10; ++t) {
      Sound(static_cast<uint16_t>(500 * t));
      Delay(50);
      NoSound();
    }
  }
}

void ResetPlayState() { Play = PlayState{0, -1, -1, 255, false, 0, 0}; }
