// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The bar, its title table, the title tabs and the drop-down frame.
#include "menus/menubar.hpp"

#include <gtest/gtest.h>

#include "frame/frame.hpp"
#include "platform/cp437.hpp"
#include "platform/ega.hpp"
#include "platform/graphics.hpp"
#include "platform/memory.hpp"
#include "support/game_fixtures.hpp"
#include "support/menu_stage.hpp"
#include "support/picture_fixtures.hpp"

namespace {

// Each test begins on a freshly entered menu stage. backdrop_ holds page 1 as it was before the
// test drew anything, so a test can tell pixels the menu code changed from those it had to leave
// alone.
class MenuBarDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    EnterMenuStage();
    backdrop_ = PageIndices(1);
  }
  void TearDown() override { ResetAllState(); }
  // Row-major, 640 pixels to a row: (3, 2) reads index 1283.
  uint8_t Backdrop(int x, int y) const { return backdrop_[static_cast<size_t>(y) * 640 + x]; }
  PictureIndices backdrop_;
};

// Counts on page 1 with both corners included, so (0, 0)-(639, 2) covers 1920 pixels.
int Count(int x1, int y1, int x2, int y2, uint8_t colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += EgaPixel(1, x, y) == colour;
  return n;
}

// The cases sit in pairs on either side of each edge. The clickable range is narrower than the
// drawn tab: the first title answers from x 15 to 103, though its tab spans 10 to 105, and row 12
// no longer counts although the tab covers it.
TEST(MenuTitleTable, ClickRangesAndNeighbours) {
  struct Case {
    int x, y;
    uint8_t title;
  } cases[] = {
      {14, 5, 0},   {15, 5, 59},  {103, 5, 59}, {104, 5, 0},  {20, 0, 59},  {20, 11, 59},
      {20, 12, 0},  {20, -1, 0},  {120, 5, 0},  {121, 5, 60}, {229, 5, 60}, {230, 5, 0},
      {246, 5, 0},  {247, 5, 61}, {407, 5, 61}, {408, 5, 0},  {430, 5, 0},  {431, 5, 62},
      {495, 5, 62}, {496, 5, 0},  {600, 5, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TitleAt(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y)), c.title)
        << "x " << c.x << " y " << c.y;

  // Each row is a title, its neighbour for scan code 75 (left) and its neighbour for 77 (right).
  // The ends wrap: left of 59 is 62, right of 62 is 59.
  const uint8_t ring[4][3] = {{59, 62, 60}, {60, 59, 61}, {61, 60, 62}, {62, 61, 59}};
  for (const auto& r : ring) {
    EXPECT_EQ(NeighbourOf(r[0], 75), r[1]) << int(r[0]);
    EXPECT_EQ(NeighbourOf(r[0], 77), r[2]) << int(r[0]);
  }
  // Every tab holds its text 10 pixels in.
  for (const MenuTitle& t : MenuTitles) EXPECT_EQ(t.TabX1 + 10, t.TextX) << t.Text;
}

TEST_F(MenuBarDrawing, BarIsAWhiteStripWithABlackLineAndFourTitles) {
  DrawMenuBar();
  for (int x = 0; x < 640; ++x) {
    EXPECT_EQ(EgaPixel(1, x, 13), 0) << "x " << x;
    EXPECT_EQ(EgaPixel(1, x, 14), Backdrop(x, 14)) << "x " << x;
  }
  // Rows 0 to 2 and 11, 12 hold no text: all white.
  EXPECT_EQ(Count(0, 0, 639, 2, 15), 640 * 3);
  EXPECT_EQ(Count(0, 11, 639, 12, 15), 640 * 2);
  // Black only inside the four texts' cells at y 3 to 10, and some in the first and last cell.
  int inside = 0;
  for (const MenuTitle& t : MenuTitles) {
    // Measured after conversion, where a character is one byte and one 8-pixel cell; in UTF-8 a
    // letter such as "ä" would count twice.
    int len = static_cast<int>(Cp437(t.Text).size());
    int x2 = t.TextX + 8 * len - 1;
    EXPECT_GT(Count(t.TextX, 3, t.TextX + 7, 10, 0), 0) << t.Text;
    EXPECT_GT(Count(x2 - 7, 3, x2, 10, 0), 0) << t.Text;
    inside += Count(t.TextX, 3, x2, 10, 0);
    EXPECT_EQ(Count(t.TextX, 3, x2, 10, 0) + Count(t.TextX, 3, x2, 10, 15), 8 * 8 * len);
  }
  // The four texts account for all the black above the line, so a stray black pixel between titles
  // makes the totals differ.
  EXPECT_EQ(Count(0, 0, 639, 12, 0), inside);

  // MenuBarSave holds what lay under the strip.
  PutImage(0, 0, MenuBar.MenuBarSave, CopyPut);
  // Comparing the whole page shows that the saved block reaches every row the bar touched, the
  // black line at y 13 included.
  EXPECT_EQ(PageIndices(1), backdrop_);
}

TEST_F(MenuBarDrawing, OpenTabIsBlackWithWhiteTextAndClosingItRestoresTheBar) {
  DrawMenuBar();
  // Taken once for all four titles: each round closes its tab again, so the next one starts from
  // this same bar.
  PictureIndices bar = PageIndices(1);
  for (const MenuTitle& t : MenuTitles) {
    std::string text = Cp437(t.Text);
    DrawMenuTitle(t.TabX1, t.TabX2, 0, 15, text);
    int w = t.TabX2 - t.TabX1 + 1;
    // Black tab, white text where the closed tab had black text.
    EXPECT_EQ(Count(t.TabX1, 0, t.TabX2, 12, 0) + Count(t.TabX1, 0, t.TabX2, 12, 15), w * 13);
    for (int y = 0; y <= 12; ++y)
      for (int x = t.TabX1; x <= t.TabX2; ++x)
        ASSERT_EQ(EgaPixel(1, x, y), bar[y * 640 + x] == 0 ? 15 : 0)
            << t.Text << " " << x << "," << y;
    EXPECT_EQ(EgaPixel(1, t.TabX1 - 1, 5), bar[5 * 640 + t.TabX1 - 1]);
    EXPECT_EQ(EgaPixel(1, t.TabX2 + 1, 5), bar[5 * 640 + t.TabX2 + 1]);
    // The drawing colour is left at the text colour, 15 after opening and 0 after closing.
    EXPECT_EQ(GetColor(), 15);
    DrawMenuTitle(t.TabX1, t.TabX2, 15, 0, text);
    EXPECT_EQ(PageIndices(1), bar) << t.Text;
    EXPECT_EQ(GetColor(), 0);
  }
}

// The bottom edge is 13 * lines + 27: 6 lines give 105 and 23 give 326. Zero lines are drawn as
// two, giving 53, and the right edge moves from 242 to 258.
TEST_F(MenuBarDrawing, PanelFrameFollowsTheLineCount) {
  struct Case {
    int left, right, lines;
    int boxRight, bottom;
  } cases[] = {
      {10, 493, 6, 493, 105},    // help
      {165, 500, 7, 500, 118},   // about
      {118, 242, 23, 242, 326},  // 23 pictures
      {118, 242, 0, 258, 53},    // no pictures: two lines, 16 wider
  };
  for (const Case& c : cases) {
    // Puts the untouched page back, as the boxes overlap and an earlier one would spoil the check
    // around the next.
    DrawPicturePage(1, backdrop_);
    DrawPanelFrame(static_cast<int16_t>(c.left), 14, static_cast<int16_t>(c.right),
                   static_cast<int16_t>(c.lines));
    SCOPED_TRACE("lines " + std::to_string(c.lines));
    // The frame line lies 4 pixels in from the sides and 3 from top and bottom: for help, (14,
    // 17)-(489, 102).
    int fl = c.left + 4, ft = 17, fr = c.boxRight - 4, fb = c.bottom - 3;
    // The scan goes one pixel past the box on every side, so a box drawn too large shows up
    // against the backdrop.
    for (int y = 13; y <= c.bottom + 1; ++y) {
      for (int x = c.left - 1; x <= c.boxRight + 1; ++x) {
        bool inBox = x >= c.left && x <= c.boxRight && y >= 14 && y <= c.bottom;
        bool onFrame = ((x == fl || x == fr) && y >= ft && y <= fb) ||
                       ((y == ft || y == fb) && x >= fl && x <= fr);
        uint8_t want = !inBox ? Backdrop(x, y) : onFrame ? 0 : 15;
        ASSERT_EQ(EgaPixel(1, x, y), want) << x << "," << y;
      }
    }
    EXPECT_EQ(GetColor(), 0);
  }
}

TEST_F(MenuBarDrawing, ResetFreesTheBarBlock) {
  size_t before = MemInUse();
  DrawMenuBar();
  EXPECT_GT(MemInUse(), before);
  DrawMenuBar();  // kept and reused
  // Exactly one block after two draws; a second allocation would add MenuBarSaveSize twice.
  EXPECT_EQ(MemInUse(), before + MenuBar.MenuBarSaveSize);
  ResetMenuBarState();
  EXPECT_EQ(MemInUse(), before);
  // The pointer must be cleared along with the block, or it would refer to freed memory.
  EXPECT_EQ(MenuBar.MenuBarSave, nullptr);
}

}  // namespace
