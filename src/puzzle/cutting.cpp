// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Cutting page 0 into pieces, dealing them onto the board in random order, drawing the board.
#include "puzzle/cutting.hpp"

#include "menus/menubar.hpp"
#include "platform/clock.hpp"
#include "platform/graphics.hpp"
#include "platform/memory.hpp"
#include "pointer/pointer.hpp"
#include "puzzle/board.hpp"

namespace {
// The notice box and the area saved under it (five rows deeper than the box).
constexpr int16_t NoticeX1 = 185, NoticeY1 = 20, NoticeX2 = 455, NoticeY2 = 65, NoticeSaveY2 = 70;
// Rows that start at or above this line reach into the notice's area.
constexpr int16_t NoticeLastLine = 65;
}  // namespace

// Corners are inclusive: an 80-pixel cell in column 1 covers x 80 to 159 and gets a frame from 81
// to 158. That leaves room for the thick line without touching the neighbours.
void DrawCursorFrame(int col, int row) {
  int x = col * Game.CellWidth, y = row * Game.CellHeight;
  Rectangle(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1),
            static_cast<int16_t>(x + Game.CellWidth - 2),
            static_cast<int16_t>(y + Game.CellHeight - 2));
}

// Saves and draws on the active page, which CutPicture has set to page 0. The saved block stays in
// NoticeSave until NewGame puts it back.
void ShowShuffleNotice() {
  Game.NoticeSaveSize = ImageSize(0, 0, NoticeX2 - NoticeX1, NoticeSaveY2 - NoticeY1);
  FreeMem(Game.NoticeSave, Game.NoticeSaveSize);  // never two notices at once
  Game.NoticeSave = GetMem(Game.NoticeSaveSize);
  GetImage(NoticeX1, NoticeY1, NoticeX2, NoticeSaveY2, Game.NoticeSave);
  SetColor(0);
  SetFillStyle(SolidFill, 15);
  Bar(NoticeX1, NoticeY1, NoticeX2, NoticeY2);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Rectangle(190, 25, 450, 60);
  SetLineStyle(SolidLn, 0, NormWidth);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(237, 39, "BLANDAR PUSSELBITARNA");
  SetColor(14);
}

bool CutPicture() {
  SetActivePage(0);
  bool shown = false;
  Game.PieceImageSize = ImageSize(0, 0, static_cast<int16_t>(Game.CellWidth - 1),
                                  static_cast<int16_t>(Game.CellHeight - 1));
  int n = 1;
  for (int row = 0; row < Game.GridRows; ++row) {
    for (int col = 0; col < Game.GridCols; ++col) {
      if (n > MaxPieces) break;  // the store holds 800; a larger grid is refused before this
      int x = col * Game.CellWidth, y = row * Game.CellHeight;
      // The notice covers part of the picture being cut, so it waits for the first row starting
      // below its box. With cells 50 high, the rows at 0 and 50 are cut first and the notice
      // appears before the row at 100.
      if (y > NoticeLastLine && !shown) {
        ShowShuffleNotice();
        shown = true;
      }
      FreeMem(Game.CutStore[n], Game.PieceImageSize);
      Game.CutStore[n] = GetMem(Game.PieceImageSize);
      GetImage(static_cast<int16_t>(x), static_cast<int16_t>(y),
               static_cast<int16_t>(x + Game.CellWidth - 1),
               static_cast<int16_t>(y + Game.CellHeight - 1), Game.CutStore[n]);
      ++n;
    }
  }
  if (Mouse.MousePresent) {
    Mouse.PointerX = Mouse.PrevPointerX = 1;
    Mouse.PointerY = Mouse.PrevPointerY = 1;
    MouseSetPos(1, 1);
  }
  return shown;
}

// Deals the blocks in CutStore to slots 1 to count without repeats, so CutPicture must have filled
// those entries first. A number already dealt is replaced by the next free one found by stepping
// in the current direction.
void ShufflePieces() {
  Randomize();
  int count = Game.PieceCount;
  if (count > MaxPieces) count = MaxPieces;
  bool available[MaxPieces + 1];
  for (int n = 1; n <= count; ++n) available[n] = true;
  int direction = 1;
  bool probed = false;
  for (int i = 1; i <= count; ++i) {
    int n = Random(static_cast<uint16_t>(count)) + 1;
    // Ends because fewer than count numbers are taken at this point. Stepping wraps at both ends:
    // with count 40 and 40 taken, going up tries 1 next; going down from 1 tries 40.
    while (!available[n]) {
      n += direction;
      if (n > count) {
        n = 1;
      } else if (n < 1) {
        n = count;
      }
      probed = true;
    }
    // From the first probe on, the direction turns after every pick.
    if (probed) direction = -direction;
    available[n] = false;
    Game.Board[i].Image = Game.CutStore[n];
    Game.Board[i].Number = static_cast<int16_t>(n);
    Game.CutStore[n] = nullptr;  // the slot owns it now
  }
}

// Walks the slots row by row from 1, the same numbering as SlotOf, and leaves page 1 active for
// the frame drawn next.
void DrawBoard() {
  SetActivePage(1);
  int s = 1;
  for (int row = 0; row < Game.GridRows; ++row) {
    for (int col = 0; col < Game.GridCols; ++col) {
      if (s > MaxPieces) return;
      PutImage(static_cast<int16_t>(col * Game.CellWidth),
               static_cast<int16_t>(row * Game.CellHeight), Game.Board[s].Image, CopyPut);
      ++s;
    }
  }
}

void NewGame() {
  SetVisualPage(0);
  RemoveMenuBar();
  // The old board must go before PieceCount and PieceImageSize change, as both are needed to free
  // its blocks.
  DiscardBoard(Game.PieceCount);
  Game.PieceCount = static_cast<int16_t>(Game.GridCols * Game.GridRows);
  // Whole-number division: 640 pixels over 32 columns gives 20. A grid that does not divide evenly
  // leaves a strip at the right or bottom outside the pieces.
  Game.CellWidth = static_cast<int16_t>((GetMaxX() + 1) / Game.GridCols);
  Game.CellHeight = static_cast<int16_t>((GetMaxY() + 1) / Game.GridRows);
  bool shown = CutPicture();
  ShufflePieces();
  DrawBoard();
  // Cleared once the slots own their blocks; while it is true, DiscardBoard returns without
  // freeing anything.
  Game.BoardEmpty = false;
  Game.CursorCol = 0;
  Game.CursorRow = 0;
  SetColor(14);
  SetLineStyle(SolidLn, 0, ThickWidth);
  DrawCursorFrame(Game.CursorCol, Game.CursorRow);
  SetVisualPage(1);
  // The notice is taken off page 0 after page 1 has become visible, leaving the uncut picture
  // whole for when the play loop shows that page again.
  if (shown) {
    SetActivePage(0);
    PutImage(NoticeX1, NoticeY1, Game.NoticeSave, CopyPut);
    FreeMem(Game.NoticeSave, Game.NoticeSaveSize);
  }
  SetActivePage(1);
  Game.PuzzleReady = true;
}
