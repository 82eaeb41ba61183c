// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The board model, cutting, shuffling and drawing.
#include "puzzle/board.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "frame/frame.hpp"
#include "menus/menubar.hpp"
#include "platform/clock.hpp"
#include "platform/ega.hpp"
#include "platform/graphics.hpp"
#include "platform/memory.hpp"
#include "pointer/pointer.hpp"
#include "puzzle/cutting.hpp"
#include "support/game_fixtures.hpp"

namespace {

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    EnterGraphics();
  }
  void TearDown() override { ResetAllState(); }
  static const PictureIndices& Picture() {
    static const PictureIndices p = ColourfulPicture();
    return p;
  }
};

TEST(Slots, NumberRowByRowFromOne) {
  ResetAllState();
  struct Case {
    int level, col, row, slot;
  } cases[] = {{0, 0, 0, 1},   {0, 7, 0, 8},  {0, 0, 1, 9},     {0, 7, 4, 40},
               {3, 31, 0, 32}, {3, 0, 1, 33}, {3, 31, 24, 800}, {2, 19, 13, 280}};
  for (const Case& c : cases) {
    Game.GridCols = Levels[c.level].Cols;
    Game.GridRows = Levels[c.level].Rows;
    EXPECT_EQ(SlotOf(c.col, c.row), c.slot) << c.level << " " << c.col << "," << c.row;
  }
}

// Grid, cell size and notice row of each level; every cell shows one picture cell, each once,
// and no piece shows any of the notice; the end state the play loop starts from.
TEST_F(BoardTest, EachLevelDealsEveryPictureCellOnce) {
  struct Case {
    int cols, rows, count, w, h, noticeRow, noticeTop;
  } cases[] = {{8, 5, 40, 80, 70, 1, 70},
               {10, 7, 70, 64, 50, 2, 100},
               {20, 14, 280, 32, 25, 3, 75},
               {32, 25, 800, 20, 14, 5, 70}};
  for (int level = 0; level < 4; ++level) {
    SCOPED_TRACE(level + 1);
    const Case& c = cases[level];
    BuildLevel(level, Picture());
    EXPECT_EQ(Game.GridCols, c.cols);
    EXPECT_EQ(Game.GridRows, c.rows);
    EXPECT_EQ(Game.PieceCount, c.count);
    EXPECT_EQ(Game.CellWidth, c.w);
    EXPECT_EQ(Game.CellHeight, c.h);
    // The notice comes before the first row starting below its last line (y 65).
    EXPECT_EQ(c.noticeRow * c.h, c.noticeTop);
    EXPECT_GT(c.noticeTop, 65);
    EXPECT_LE((c.noticeRow - 1) * c.h, 65);

    std::set<int> numbers;
    for (int s = 1; s <= Game.PieceCount; ++s) numbers.insert(Game.Board[s].Number);
    EXPECT_EQ(numbers.size(), static_cast<size_t>(c.count));
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), c.count);
    EXPECT_TRUE(BoardShowsItsNumbers(Picture()));

    // Page 0 is the clean picture again: the notice and the bar strip are gone.
    EXPECT_EQ(PageIndices(0), Picture());
    EXPECT_EQ(Game.NoticeSave, nullptr);
    EXPECT_FALSE(Game.BoardEmpty);
    EXPECT_TRUE(Game.PuzzleReady);
    EXPECT_EQ(Game.CursorCol, 0);
    EXPECT_EQ(Game.CursorRow, 0);
    EXPECT_EQ(GetActivePage(), 1);
    EXPECT_EQ(GetVisualPage(), 1);
    EXPECT_EQ(GetColor(), 14);
    EXPECT_EQ(Graph.LineThickness, ThickWidth);
    // The frame covers the cursor cell's three outermost pixels all round, in yellow.
    for (int i = 0; i < 3; ++i) {
      for (int x = 0; x < c.w; ++x) {
        ASSERT_EQ(EgaPixel(1, x, i), 14);
        ASSERT_EQ(EgaPixel(1, x, c.h - 1 - i), 14);
      }
      for (int y = 0; y < c.h; ++y) {
        ASSERT_EQ(EgaPixel(1, i, y), 14);
        ASSERT_EQ(EgaPixel(1, c.w - 1 - i, y), 14);
      }
    }
  }
}

TEST_F(BoardTest, NoticeShowsWhileCuttingAndPiecesAreClean) {
  DrawPicturePage(0, Picture());
  Game.GridCols = 8;
  Game.GridRows = 5;
  Game.CellWidth = 80;
  Game.CellHeight = 70;
  Game.PieceCount = 40;
  ASSERT_TRUE(CutPicture());
  // The notice stands on page 0: white box, black frame and text.
  EXPECT_EQ(EgaPixel(0, 186, 21), 15);
  EXPECT_EQ(EgaPixel(0, 190, 25), 0);
  EXPECT_EQ(EgaPixel(0, 455, 65), 15);
  ASSERT_NE(Game.NoticeSave, nullptr);
  // Every cut block, put back on page 1 where it came from, is the clean picture.
  SetActivePage(1);
  for (int n = 1; n <= 40; ++n) {
    PutImage(static_cast<int16_t>((n - 1) % 8 * 80), static_cast<int16_t>((n - 1) / 8 * 70),
             Game.CutStore[n], CopyPut);
  }
  EXPECT_EQ(PageIndices(1), Picture());
}

// A grid whose rows all start at or above y 65 (only a saved file brings one) shows no notice.
TEST_F(BoardTest, NoNoticeWhenNoRowStartsBelowIt) {
  DrawPicturePage(0, Picture());
  Game.GridCols = 4;
  Game.GridRows = 2;
  Game.CellWidth = 20;
  Game.CellHeight = 30;
  Game.PieceCount = 8;
  EXPECT_FALSE(CutPicture());
  EXPECT_EQ(Game.NoticeSave, nullptr);
  EXPECT_EQ(PageIndices(0), Picture());
  for (int n = 1; n <= 8; ++n) FreeMem(Game.CutStore[n], Game.PieceImageSize);
}

// Replays the shuffle's random draws with an independent model of the probing rule. Besides
// agreeing, the draws must reach both wraps: +1 past PieceCount to 1 and -1 past 1 to PieceCount.
TEST(Shuffle, ProbesAndReversesAsTheRuleSays) {
  int wrapUp = 0, wrapDown = 0, probesTried = 0;
  for (int count : {2, 3, 5, 8, 40, 70, 280, 800}) {
    SCOPED_TRACE(count);
    ResetAllState();
    Game.PieceCount = static_cast<int16_t>(count);
    static uint8_t blocks[MaxPieces + 1];
    for (int n = 1; n <= count; ++n) Game.CutStore[n] = &blocks[n];

    // The draws ShufflePieces will see: one per slot, from the same seed.
    Randomize();
    std::vector<int> draws(count + 1);
    for (int i = 1; i <= count; ++i) draws[i] = Random(static_cast<uint16_t>(count)) + 1;

    std::vector<int> taken(count + 1, 0), expected(count + 1);
    int dir = +1;
    bool everProbed = false;
    for (int i = 1; i <= count; ++i) {
      int n = draws[i];
      while (taken[n]) {
        ++probesTried;
        int next = n + dir;
        if (next == count + 1) ++wrapUp, next = 1;
        if (next == 0) ++wrapDown, next = count;
        n = next;
        everProbed = true;
      }
      if (everProbed) dir = -dir;
      taken[n] = 1;
      expected[i] = n;
    }

    ShufflePieces();
    for (int i = 1; i <= count; ++i) {
      ASSERT_EQ(Game.Board[i].Number, expected[i]) << "slot " << i;
      ASSERT_EQ(Game.Board[i].Image, &blocks[expected[i]]);
    }
    for (int n = 1; n <= count; ++n) EXPECT_EQ(Game.CutStore[n], nullptr);
    for (int s = 1; s <= count; ++s) Game.Board[s].Image = nullptr;  // not ours to free
  }
  EXPECT_GT(probesTried, 0);
  EXPECT_GT(wrapUp, 0);
  EXPECT_GT(wrapDown, 0);
}

TEST_F(BoardTest, DiscardFreesEveryBlockAndOnlyOnce) {
  size_t base = MemInUse();
  size_t blocks = BlocksInUse();
  DiscardBoard(0);  // an empty board: nothing to free
  EXPECT_EQ(MemInUse(), base);

  BuildLevel(3, Picture());
  size_t oneBoard = MemInUse() - base;
  // 112,000 bytes of pixels plus the blocks' headers, held once.
  EXPECT_GE(oneBoard, 112000u);
  EXPECT_LT(oneBoard, 112000u + 800u * 64u);
  EXPECT_EQ(BlocksInUse(), blocks + 800);

  // A second game frees the first board before cutting the new one.
  BuildLevel(3, Picture());
  EXPECT_EQ(MemInUse() - base, oneBoard);
  BuildLevel(0, Picture());
  EXPECT_EQ(BlocksInUse(), blocks + 40);

  DiscardBoard(Game.PieceCount);
  EXPECT_TRUE(Game.BoardEmpty);
  EXPECT_EQ(MemInUse(), base);
  EXPECT_EQ(BlocksInUse(), blocks);
  DiscardBoard(Game.PieceCount);
  EXPECT_EQ(MemInUse(), base);
}

TEST_F(BoardTest, NewGamePutsTheMouseOnTheFirstCell) {
  InitMouse();
  ASSERT_TRUE(Mouse.MousePresent);
  BuildLevel(1, Picture());
  EXPECT_EQ(Mouse.PointerX, 1);
  EXPECT_EQ(Mouse.PointerY, 1);
  EXPECT_EQ(Mouse.PrevPointerX, 1);
  EXPECT_EQ(Mouse.PrevPointerY, 1);
  uint16_t b;
  int16_t x, y;
  MouseRead(b, x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
}

// NewGame takes the menu bar off the page it was drawn on before the pieces are cut.
TEST_F(BoardTest, MenuBarStripIsPutBackBeforeCutting) {
  DrawPicturePage(0, Picture());
  MenuBar.MenuBarSaveSize = ImageSize(0, 0, 639, 13);
  MenuBar.MenuBarSave = GetMem(MenuBar.MenuBarSaveSize);
  SetActivePage(0);
  GetImage(0, 0, 639, 13, MenuBar.MenuBarSave);
  SetFillStyle(SolidFill, 15);
  Bar(0, 0, 639, 12);
  Game.GridCols = 8;
  Game.GridRows = 5;
  NewGame();
  EXPECT_TRUE(BoardShowsItsNumbers(Picture()));
}

}  // namespace
