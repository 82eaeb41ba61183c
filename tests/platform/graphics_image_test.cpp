// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Image blocks: sizes, exact round trips at any x alignment and at the screen's edges, and
// clipping that never writes outside display memory or the block.
#include <gtest/gtest.h>

#include "graphics_test_util.hpp"

namespace {

// Saves rectangles with GetImage, puts them back with PutImage and compares the screen, pixel by
// pixel, with snapshots taken beforehand. ImageSize comes first in each round, because the caller
// owns the buffer that GetImage fills. Both calls work on the active page, so the tests switch
// pages between saving and putting. The expected colour comes from the saved source inside the
// target rectangle, and from the earlier target or the cleared background outside it.
TEST_F(KernelTest, ImageSizeIsSixteenBit) {
  EXPECT_EQ(ImageSize(0, 0, 639, 13), 4 + 4 * 80 * 14);  // the menu bar strip
  EXPECT_EQ(ImageSize(0, 0, 15, 15), 4 + 4 * 2 * 16);    // the pointer's square
  // Widths round up to whole bytes: 271 pixels take 34 bytes a row in each of four planes, after a
  // 4-byte header.
  EXPECT_EQ(ImageSize(0, 0, 270, 50), 4 + 4 * 34 * 51);  // the notice
  EXPECT_EQ(ImageSize(15, 15, 0, 0), ImageSize(0, 0, 15, 15));
  // The result is 0, not the count's low 16 bits (46,468).
  EXPECT_EQ(ImageSize(0, 0, 639, 349), 0);  // 112,004 bytes do not fit in 16 bits
}

// Corners are inclusive: 7,1 to 8,1 is two pixels wide and one high, yet straddles two screen
// bytes.
struct RoundTrip {
  int x1, y1, x2, y2;  // the saved rectangle
  int tx, ty;          // where it is put
};

TEST_F(KernelTest, GetImagePutImageCopiesExactlyAtAnyAlignment) {
  // Each target fits on the screen, so clipping plays no part here.
  const RoundTrip cases[] = {
      {0, 0, 79, 69, 80, 70},     {3, 5, 66, 40, 161, 200},    {7, 1, 8, 1, 0, 349},
      {13, 13, 13, 13, 639, 0},   {185, 20, 455, 70, 185, 20}, {1, 2, 270, 52, 333, 101},
      {120, 10, 151, 41, 9, 300}, {0, 0, 639, 13, 0, 100},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(testing::Message() << "block " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2
                                    << " to " << c.tx << "," << c.ty);
    Scribble(0, 11);
    // The previous round left page 1 active, and GetImage would read from there.
    SetActivePage(0);
    auto before = Snapshot(0);
    std::vector<uint8_t> block(ImageSize(c.x1, c.y1, c.x2, c.y2));
    GetImage(c.x1, c.y1, c.x2, c.y2, block.data());
    SetActivePage(1);
    Scribble(1, 12);
    // Taken before PutImage, so that a pixel changed outside the block shows up.
    auto target = Snapshot(1);
    PutImage(c.tx, c.ty, block.data(), CopyPut);
    auto after = Snapshot(1);
    int w = c.x2 - c.x1 + 1, h = c.y2 - c.y1 + 1;
    for (int y = 0; y < EgaHeight; ++y)
      for (int x = 0; x < EgaWidth; ++x) {
        bool inside = x >= c.tx && x < c.tx + w && y >= c.ty && y < c.ty + h;
        // In the second case, pixel (161, 200) must equal column 3, row 5 of the saved page.
        uint8_t want = inside ? before[(y - c.ty + c.y1) * EgaWidth + (x - c.tx + c.x1)]
                              : target[y * EgaWidth + x];
        ASSERT_EQ(after[y * EgaWidth + x], want) << x << "," << y;
      }
  }
}

TEST_F(KernelTest, ImageRoundTripsAtRandomPlacesAndWidths) {
  uint32_t seed = 99;
  // A fixed seed repeats the same places on every run. The shift drops the generator's low bits,
  // which repeat after short periods; the result lies in 0 to n - 1.
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % uint32_t(n));
  };
  Scribble(0, 31);
  auto source = Snapshot(0);
  for (int k = 0; k < 200; ++k) {
    int w = 1 + next(90), h = 1 + next(40);
    // The + 1 lets a block touch the far edge: 90 wide, x is at most 550 and the last column 639.
    int x = next(640 - w + 1), y = next(350 - h + 1);
    int tx = next(640 - w + 1), ty = next(350 - h + 1);
    SCOPED_TRACE(testing::Message()
                 << w << "x" << h << " from " << x << "," << y << " to " << tx << "," << ty);
    SetActivePage(0);
    std::vector<uint8_t> block(ImageSize(0, 0, w - 1, h - 1));
    GetImage(x, y, x + w - 1, y + h - 1, block.data());
    SetActivePage(1);
    Scribble(1, 40 + k);
    auto target = Snapshot(1);
    PutImage(tx, ty, block.data(), CopyPut);
    // Checks one row above and below and nine columns to each side, enough to catch a whole stray
    // byte of eight pixels.
    for (int yy = std::max(0, ty - 1); yy <= std::min(349, ty + h); ++yy)
      for (int xx = std::max(0, tx - 9); xx <= std::min(639, tx + w + 8); ++xx) {
        bool inside = xx >= tx && xx < tx + w && yy >= ty && yy < ty + h;
        uint8_t want =
            inside ? source[(yy - ty + y) * EgaWidth + (xx - tx + x)] : target[yy * EgaWidth + xx];
        ASSERT_EQ(EgaPixel(1, xx, yy), want) << xx << "," << yy;
      }
  }
}

TEST_F(KernelTest, PutImageIsClippedToAClippingViewPort) {
  Scribble(0, 8);
  auto source = Snapshot(0);
  std::vector<uint8_t> block(ImageSize(0, 0, 39, 29));
  GetImage(5, 5, 44, 34, block.data());
  ClearDevice();
  SetViewPort(100, 100, 119, 114, true);
  // Relative to the viewport, so the corner lands at (93, 97). The 40 x 30 block overlaps the
  // viewport on all four sides.
  PutImage(-7, -3, block.data(), CopyPut);  // the block's corner lies outside, up and left
  SetViewPort(0, 0, 639, 349, true);
  for (int y = 90; y < 140; ++y)
    for (int x = 85; x < 140; ++x) {
      bool inside = x >= 100 && x <= 119 && y >= 100 && y <= 114;
      // Pixel (100, 100) shows column 12, row 8 of the source: 7 and 3 pixels into the block,
      // which was saved from (5, 5).
      uint8_t want = inside ? source[(y - 97 + 5) * EgaWidth + (x - 93 + 5)] : 0;
      ASSERT_EQ(EgaPixel(0, x, y), want) << x << "," << y;
    }
}

TEST_F(KernelTest, ImageBlocksAtTheScreenEdgesAreClipped) {
  // The pointer's square at (624, 334) reaches the right and bottom edges exactly.
  Scribble(0, 3);
  auto before = Snapshot(0);
  std::vector<uint8_t> block(ImageSize(0, 0, 15, 15));
  GetImage(624, 334, 639, 349, block.data());
  SetFillStyle(SolidFill, 0);
  // Wipes the square first; otherwise the comparison would pass even if PutImage drew nothing.
  Bar(600, 300, 639, 349);
  PutImage(624, 334, block.data(), CopyPut);
  for (int y = 334; y < 350; ++y)
    for (int x = 624; x < 640; ++x) ASSERT_EQ(EgaPixel(0, x, y), before[y * EgaWidth + x]);

  // Beyond the edges: what lies off the screen is neither read nor written.
  struct Edge {
    int x, y;
  };
  // One square over each corner, and a last one with a single pixel on the screen.
  const Edge edges[] = {{630, 340}, {-7, -3}, {635, -10}, {-12, 345}, {639, 349}};
  for (const Edge& e : edges) {
    SCOPED_TRACE(testing::Message() << "square at " << e.x << "," << e.y);
    Scribble(0, 5);
    auto screen = Snapshot(0);
    std::vector<uint8_t> b(ImageSize(0, 0, 15, 15));
    GetImage(e.x, e.y, e.x + 15, e.y + 15, b.data());
    ClearDevice();
    // Visible pixels must keep their place in the block: for (-7, -3), screen pixel (0, 0) is the
    // block's column 7, row 3.
    PutImage(e.x, e.y, b.data(), CopyPut);
    for (int y = 0; y < EgaHeight; ++y)
      for (int x = 0; x < EgaWidth; ++x) {
        bool inside = x >= e.x && x <= e.x + 15 && y >= e.y && y <= e.y + 15;
        ASSERT_EQ(EgaPixel(0, x, y), inside ? screen[y * EgaWidth + x] : 0) << x << "," << y;
      }
  }
}

TEST_F(KernelTest, NothingIsWrittenOutsideTheActivePage) {
  // The bytes of each plane between and after the pages hold a sentinel that no drawing touches.
  auto fillGaps = [](uint8_t v) {
    for (int p = 0; p < EgaPlaneCount; ++p) {
      std::memset(&Ega.Planes[p][EgaPageBytes], v, 0x8000 - EgaPageBytes);
      std::memset(&Ega.Planes[p][0x8000 + EgaPageBytes], v, 0x8000 - EgaPageBytes);
    }
  };
  // Reads the planes directly, since GetPixel and snapshots show only the pages.
  auto gapsHold = [](uint8_t v) {
    for (int p = 0; p < EgaPlaneCount; ++p)
      for (uint32_t i = 0; i < EgaPlaneSize; ++i) {
        bool gap = (i >= EgaPageBytes && i < 0x8000) || i >= 0x8000 + EgaPageBytes;
        if (gap && Ega.Planes[p][i] != v) return false;
      }
    return true;
  };
  fillGaps(0xA5);
  Scribble(0, 9);
  auto page0 = Snapshot(0);
  SetActivePage(1);
  std::vector<uint8_t> block(ImageSize(0, 0, 99, 99));
  // Only the lower right 50 x 50 pixels of this block lie on the screen.
  GetImage(-50, -50, 49, 49, block.data());
  SetFillStyle(SolidFill, 15);
  SetColor(15);
  SetLineStyle(SolidLn, 0, ThickWidth);
  // Fits a signed 16-bit coordinate, but the span from -far to far, 60,000, does not.
  const int far = 30000;
  Bar(-far, -far, far, far);
  Rectangle(-1, -1, 640, 350);
  Rectangle(-far, -far, far, far);
  Line(-far, 5, far, 5);
  Line(-100, -100, 800, 500);
  PutPixel(-1, 0, 15);
  PutPixel(640, 349, 15);
  PutPixel(0, 350, 15);
  for (int x : {-60, 600, 630, 639}) PutImage(x, 330, block.data(), CopyPut);
  PutImage(-far, -far, block.data(), CopyPut);
  SetTextStyle(DefaultFont, HorizDir, 4);
  OutTextXY(620, 340, "MIRAKO");
  OutTextXY(-20, -20, "MIRAKO");
  SetTextStyle(TriplexFont, HorizDir, 14);
  OutTextXY(600, 300, "MIRAKO");
  OutTextXY(-100, -100, "MIRAKO");
  // With clipping to the viewport off, only the screen's edges limit the bar below.
  SetViewPort(0, 14, 639, 349, false);
  ClearViewPort();
  Bar(-far, -far, far, far);
  EXPECT_TRUE(gapsHold(0xA5));
  // Catches writes that leave page 1 but skip the gaps and land in page 0.
  EXPECT_EQ(Snapshot(0), page0);
}

}  // namespace
