// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The mouse-driver calls and the software arrow.
#include "pointer/pointer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "frame/frame.hpp"
#include "platform/ega.hpp"
#include "platform/graphics.hpp"
#include "platform/memory.hpp"
#include "platform/mouse_driver.hpp"
#include "support/game_fixtures.hpp"

namespace {

// The arrow as its table gives it: hex palette index, '.' transparent.
const char* const Arrow[16] = {
    "888.............", "8EE888..........", "8EEEEE8888......", "8EEEEEEEEE888...",
    "8EEEEEEEEEEEE88.", "8EEEEEEEEEEEEEE8", "8EEEEEEEE888888.", "8EEE88EEEE8.....",
    "8EE8..8EEEE8....", "8E8....8EEEE8...", "88......8EEEE8..", ".........8EEEE8.",
    "..........8EEEE8", "...........8EEE8", "............8EE8", ".............888",
};

// Checks the arrow's shape, its painting and removal, and the mouse state behind it. Each fixture
// test starts with a colourful picture on page 0, plain colour 3 on page 1 and a mouse present.
// Tests show, move or follow the arrow on the active page, hide it, and compare the whole page
// with the picture it began as, so one pixel left behind fails.
class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    EnterGraphics();
    DrawPicturePage(0, Picture());
    DrawPicturePage(1, FlatPicture(3));
    InitMouse();
    ASSERT_TRUE(Mouse.MousePresent);
  }
  void TearDown() override { ResetAllState(); }
  static const PictureIndices& Picture() {
    static const PictureIndices p = ColourfulPicture();
    return p;
  }
};

TEST(PointerShape, ArrowIsExactlyItsTable) {
  int painted = 0;
  for (int r = 0; r < 16; ++r) {
    for (int k = 0; k < 16; ++k) {
      char c = Arrow[r][k];
      // 0 in the shape stands for transparent, so '.' maps to 0, '8' to 8 and 'E' to 14.
      uint8_t want = c == '.' ? 0 : c == '8' ? 8 : 14;
      EXPECT_EQ(PointerShapes[2][r][k], want) << r << "," << k;
      painted += want != 0;
    }
  }
  EXPECT_EQ(painted, 140);
  // The hands are never drawn; they are grey and white (the pointing one with blue).
  for (int s = 0; s < 2; ++s) {
    bool grey = false, white = false, blue = false;
    for (auto& row : PointerShapes[s]) {
      // The commas make this one statement, so all three flags are updated for each pixel.
      for (uint8_t v : row) grey |= v == 7 || v == 8, white |= v == 15, blue |= v == 1;
    }
    EXPECT_TRUE(grey && white) << s + 1;
    // Only the second shape, index 1, may contain blue.
    EXPECT_EQ(blue, s == 1);
  }
}

TEST_F(PointerTest, ShowPaintsTheArrowOverTheScreen) {
  SetActivePage(0);
  ShowPointer(100, 50, ArrowShape);
  for (int r = 0; r < 16; ++r) {
    for (int k = 0; k < 16; ++k) {
      uint8_t under = Picture()[(50 + r) * 640 + 100 + k];
      // Where the shape holds 0, the picture underneath must still show.
      uint8_t want = PointerShapes[2][r][k] ? PointerShapes[2][r][k] : under;
      ASSERT_EQ(EgaPixel(0, 100 + k, 50 + r), want) << r << "," << k;
    }
  }
  EXPECT_EQ(PageIndices(1), FlatPicture(3));  // only the active page is drawn on
  HidePointer(100, 50);
  EXPECT_EQ(PageIndices(0), Picture());
}

// One-pixel moves in every direction overlap the old square; none may leave a trace.
TEST_F(PointerTest, MovesLeaveNoTrace) {
  SetActivePage(0);
  int x = 200, y = 100;
  ShowPointer(static_cast<int16_t>(x), static_cast<int16_t>(y), ArrowShape);
  // The first eight steps cancel out and bring the arrow back to (200, 100). The last ends at
  // (207, 103), still overlapping the previous 16 x 16 square.
  const int steps[][2] = {{1, 0},   {0, 1},  {-1, 0}, {0, -1}, {1, 1},
                          {-1, -1}, {1, -1}, {-1, 1}, {7, 3}};
  for (auto& d : steps) {
    // The new position comes first, then the old one, so x and y may only be advanced after the
    // call.
    MovePointer(static_cast<int16_t>(x + d[0]), static_cast<int16_t>(y + d[1]),
                static_cast<int16_t>(x), static_cast<int16_t>(y), ArrowShape);
    x += d[0], y += d[1];
  }
  HidePointer(static_cast<int16_t>(x), static_cast<int16_t>(y));
  EXPECT_EQ(PageIndices(0), Picture());
}

TEST_F(PointerTest, HideTwiceIsHideOnce) {
  SetActivePage(0);
  ShowPointer(300, 150, ArrowShape);
  HidePointer(300, 150);
  HidePointer(300, 150);
  EXPECT_EQ(PageIndices(0), Picture());
}

TEST_F(PointerTest, AtTheEndOfTheRangeTheSquareTouchesTheEdges) {
  // Motion far outside the screen is held at (624, 334), where a 16 x 16 square ends exactly at
  // 639 and 349, the last column and row.
  MouseDriverMotion(5000, 5000);
  uint16_t b;
  int16_t x, y;
  MouseRead(b, x, y);
  ASSERT_EQ(x, 624);
  ASSERT_EQ(y, 334);
  SetActivePage(1);
  ShowPointer(x, y, ArrowShape);
  EXPECT_EQ(EgaPixel(1, 639, 339), 8);  // row 5 reaches the right edge
  EXPECT_EQ(EgaPixel(1, 639, 349), 8);  // row 15, the bottom corner
  EXPECT_EQ(EgaPixel(1, 624, 334), 8);  // the tip
  EXPECT_EQ(PageIndices(0), Picture());
  HidePointer(x, y);
  EXPECT_EQ(PageIndices(1), FlatPicture(3));
}

TEST_F(PointerTest, ArrowShowsInThePaletteInForce) {
  // Only entries 8 and 14, the arrow's two colours, differ from their own index. The seventeenth
  // byte is the border colour.
  const uint8_t table[17] = {0, 1, 2, 3, 4, 5, 6, 7, 0x24, 9, 10, 11, 12, 13, 0x09, 15, 0};
  BiosSetAllPalette(table);
  SetActivePage(0);
  SetVisualPage(0);
  ShowPointer(10, 10, ArrowShape);
  std::vector<uint32_t> rgb(640 * 350);
  EgaRenderPage(0, rgb.data());
  // (10, 10) is the arrow's tip, index 8, and (11, 11) is its row 1, column 1, index 14. The mask
  // drops the top byte, leaving only the colour to compare.
  EXPECT_EQ(rgb[10 * 640 + 10] & 0xFFFFFF, EgaRgb(0x24));
  EXPECT_EQ(rgb[11 * 640 + 11] & 0xFFFFFF, EgaRgb(0x09));
}

TEST_F(PointerTest, FollowRepaintsOnlyWhenTheMouseMoved) {
  SetActivePage(0);
  ShowPointer(Mouse.PointerX, Mouse.PointerY, ArrowShape);
  // An unchanged serial shows that nothing was painted at all, which comparing pixels could not
  // tell from repainting the same arrow.
  uint64_t serial = Ega.DrawSerial;
  FollowPointer();
  EXPECT_EQ(Ega.DrawSerial, serial);
  // This moves only the driver's position; the arrow stays where it was until FollowPointer reads
  // it. The new square at (310, 160) overlaps the old one at (300, 150), so the old background
  // must be restored correctly for the final page comparison to hold.
  MouseDriverMotion(310, 160);
  FollowPointer();
  EXPECT_EQ(Mouse.PointerX, 310);
  // The previous position has caught up with the current one.
  EXPECT_EQ(Mouse.PrevPointerX, 310);
  EXPECT_EQ(Mouse.PrevPointerY, 160);
  EXPECT_EQ(EgaPixel(0, 310, 160), 8);
  HidePointer(Mouse.PointerX, Mouse.PointerY);
  EXPECT_EQ(PageIndices(0), Picture());
}

TEST_F(PointerTest, InitSetsRangeStartAndButtons) {
  EXPECT_EQ(Mouse.PointerX, 300);
  EXPECT_EQ(Mouse.PointerY, 150);
  EXPECT_EQ(Mouse.PrevPointerX, 300);
  EXPECT_EQ(Mouse.PrevPointerY, 150);
  // ImageSize takes inclusive corners, so 0 to 15 means the 16 x 16 square under the arrow.
  EXPECT_EQ(Mouse.PointerBackSize, ImageSize(0, 0, 15, 15));
  EXPECT_EQ(MouseDriverX(), 300);
  EXPECT_EQ(MouseDriverY(), 150);
  MouseDriverMotion(-20, -20);
  EXPECT_EQ(MouseDriverX(), 0);
  EXPECT_EQ(MouseDriverY(), 0);
  struct Case {
    uint16_t buttons;
    bool left, right;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
  // The driver's button word is a bit mask, bit 0 left and bit 1 right, so 3 means both;
  // MouseButtonDown takes button 1 for left and 2 for right.
  for (const Case& c : cases) {
    MouseDriverButtons(c.buttons);
    EXPECT_EQ(MouseButtonDown(1), c.left);
    EXPECT_EQ(MouseButtonDown(2), c.right);
  }
}

// This test stays outside the fixture, whose SetUp insists on a mouse, and so does its own
// resetting at both ends.
TEST(PointerNoMouse, NothingIsAllocatedOrDrawn) {
  ResetAllState();
  EnterGraphics();
  MouseDriverInstall(false);
  // Counted after EnterGraphics, so that only blocks taken by InitMouse could change the number.
  size_t blocks = BlocksInUse();
  InitMouse();
  EXPECT_FALSE(Mouse.MousePresent);
  EXPECT_EQ(BlocksInUse(), blocks);
  uint64_t serial = Ega.DrawSerial;
  ShowPointer(10, 10, ArrowShape);
  HidePointer(10, 10);
  EXPECT_EQ(Ega.DrawSerial, serial);
  ResetAllState();
}

}  // namespace
