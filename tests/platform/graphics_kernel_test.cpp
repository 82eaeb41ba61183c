// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The kernel's fills, frames, lines, pages, viewports and palette, pixel by pixel.
#include <gtest/gtest.h>

#include "graphics_test_util.hpp"

namespace {

struct BarCase {
  int x1, y1, x2, y2;      // as passed: the corners in either order
  int ex1, ey1, ex2, ey2;  // the filled rectangle
};

TEST_F(KernelTest, BarFillsCornersIncludedWithoutOutline) {
  const BarCase cases[] = {
      {185, 20, 455, 65, 185, 20, 455, 65},      // the shuffling notice
      {0, 0, 639, 12, 0, 0, 639, 12},            // the menu bar
      {455, 65, 185, 20, 185, 20, 455, 65},      // corners swapped
      {7, 3, 8, 3, 7, 3, 8, 3},                  // across a byte boundary, one row
      {13, 5, 13, 5, 13, 5, 13, 5},              // one pixel
      {1, 1, 6, 9, 1, 1, 6, 9},                  // inside one byte
      {630, 340, 700, 400, 630, 340, 639, 349},  // beyond the screen: clipped
      {-20, -5, 3, 2, 0, 0, 3, 2},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "Bar " << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
    ClearDevice();
    SetColor(4);  // the drawing colour plays no part in a bar
    SetFillStyle(SolidFill, 11);
    Bar(c.x1, c.y1, c.x2, c.y2);
    for (int y = std::max(0, c.ey1 - 2); y <= std::min(349, c.ey2 + 2); ++y)
      for (int x = std::max(0, c.ex1 - 2); x <= std::min(639, c.ex2 + 2); ++x) {
        bool inside = x >= c.ex1 && x <= c.ex2 && y >= c.ey1 && y <= c.ey2;
        ASSERT_EQ(EgaPixel(0, x, y), inside ? 11 : 0) << x << "," << y;
      }
    InkBox b = Ink(0);
    EXPECT_EQ(b.X1, c.ex1);
    EXPECT_EQ(b.Y2, c.ey2);
  }
}

struct FrameCase {
  uint16_t thickness;
  int x1, y1, x2, y2;
  int outer;  // pixels the frame reaches outside the line: 1 for a 3-pixel frame
};

TEST_F(KernelTest, RectangleFrameCoversItsCornersFully) {
  const FrameCase cases[] = {
      {ThickWidth, 1, 1, 78, 68, 1},      // the cursor frame of cell (0, 0) at 80 x 70 cells
      {ThickWidth, 81, 71, 158, 138, 1},  // the next cell's, at unaligned x
      {ThickWidth, 190, 25, 450, 60, 1},  // the notice's frame
      {NormWidth, 169, 17, 496, 115, 0},  // the about panel's frame
      {NormWidth, 0, 0, 639, 349, 0},     // the title's frame on the screen's edges
      {ThickWidth, 0, 0, 639, 349, 1},    // clipped at the edges
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "Rectangle " << c.x1 << "," << c.y1 << " thickness " << c.thickness);
    ClearDevice();
    SetColor(14);
    SetLineStyle(SolidLn, 0, c.thickness);
    Rectangle(c.x1, c.y1, c.x2, c.y2);
    int w = c.outer;
    for (int y = std::max(0, c.y1 - 3); y <= std::min(349, c.y2 + 3); ++y)
      for (int x = std::max(0, c.x1 - 3); x <= std::min(639, c.x2 + 3); ++x) {
        bool inOuter = x >= c.x1 - w && x <= c.x2 + w && y >= c.y1 - w && y <= c.y2 + w;
        bool inInner = x > c.x1 + w && x < c.x2 - w && y > c.y1 + w && y < c.y2 - w;
        ASSERT_EQ(EgaPixel(0, x, y), inOuter && !inInner ? 14 : 0) << x << "," << y;
      }
  }
}

TEST_F(KernelTest, CursorFrameCoversTheCellsThreeOutermostColumnsAndRows) {
  // A cell of 64 x 35 at column 2, row 3: the frame runs one pixel inside the cell's edge.
  const int W = 64, H = 35, col = 2, row = 3;
  SetColor(14);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Rectangle(col * W + 1, row * H + 1, col * W + W - 2, row * H + H - 2);
  for (int y = row * H - 1; y <= row * H + H; ++y)
    for (int x = col * W - 1; x <= col * W + W; ++x) {
      bool inCell = x >= col * W && x < col * W + W && y >= row * H && y < row * H + H;
      bool edge =
          x < col * W + 3 || x >= col * W + W - 3 || y < row * H + 3 || y >= row * H + H - 3;
      ASSERT_EQ(EgaPixel(0, x, y), inCell && edge ? 14 : 0) << x << "," << y;
    }
}

TEST_F(KernelTest, LinesAreOneOrThreePixelsWideCentredOnTheLine) {
  SetColor(0);
  SetFillStyle(SolidFill, 15);
  Bar(0, 0, 639, 20);
  Line(0, 13, 639, 13);
  for (int x = 0; x < 640; ++x) {
    ASSERT_EQ(EgaPixel(0, x, 13), 0);
    ASSERT_EQ(EgaPixel(0, x, 12), 15);
    ASSERT_EQ(EgaPixel(0, x, 14), 15);
  }
  ClearDevice();
  SetColor(9);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(100, 50, 200, 50);  // horizontal: rows 49 to 51
  Line(300, 60, 300, 90);  // vertical: columns 299 to 301
  EXPECT_EQ(CountColorInRect(0, 100, 49, 200, 51, 9), 101 * 3);
  EXPECT_EQ(EgaPixel(0, 99, 50), 0);
  EXPECT_EQ(EgaPixel(0, 100, 48), 0);
  EXPECT_EQ(EgaPixel(0, 100, 52), 0);
  for (int y = 60; y <= 90; ++y)
    for (int x = 298; x <= 302; ++x) ASSERT_EQ(EgaPixel(0, x, y), x >= 299 && x <= 301 ? 9 : 0);
  ClearDevice();
  SetLineStyle(SolidLn, 0, NormWidth);
  Line(10, 10, 20, 15);  // a slanted line: ends included, one pixel a column
  EXPECT_EQ(EgaPixel(0, 10, 10), 9);
  EXPECT_EQ(EgaPixel(0, 20, 15), 9);
  EXPECT_EQ(CountColorInRect(0, 0, 0, 639, 349, 9), 11);
}

TEST_F(KernelTest, PagesAreIndependent) {
  EXPECT_EQ(GetActivePage(), 0);
  EXPECT_EQ(GetVisualPage(), 0);
  SetVisualPage(0);
  SetActivePage(1);
  SetFillStyle(SolidFill, 12);
  Bar(10, 10, 50, 50);
  PutPixel(600, 300, 3);
  EXPECT_EQ(GetVisualPage(), 0);
  EXPECT_TRUE(Ink(0).Empty());
  EXPECT_EQ(EgaPixel(1, 10, 10), 12);
  EXPECT_EQ(GetPixel(600, 300), 3);
  SetActivePage(0);
  EXPECT_EQ(GetPixel(600, 300), 0);
  Scribble(0, 7);
  auto page1 = Snapshot(1);
  ClearDevice();  // the active page only
  EXPECT_TRUE(Ink(0).Empty());
  EXPECT_EQ(Snapshot(1), page1);
  SetVisualPage(1);
  EXPECT_EQ(Ega.VisualPage, 1);
  EXPECT_EQ(GetActivePage(), 0);
  // The pages lie at 0000h and 8000h of each plane, 80 bytes a line, the MSB leftmost.
  SetActivePage(1);
  ClearDevice();
  PutPixel(8 * 3 + 1, 2, 5);  // colour 5: planes 0 and 2
  EXPECT_EQ(Ega.Planes[0][0x8000 + 2 * 80 + 3], 0x40);
  EXPECT_EQ(Ega.Planes[1][0x8000 + 2 * 80 + 3], 0x00);
  EXPECT_EQ(Ega.Planes[2][0x8000 + 2 * 80 + 3], 0x40);
}

TEST_F(KernelTest, ViewPortClearKeepsTheBarStrip) {
  SetFillStyle(SolidFill, 7);
  Bar(0, 0, 639, 349);
  SetViewPort(0, 14, 639, 349, false);
  ClearViewPort();
  SetViewPort(0, 0, 639, 349, true);
  EXPECT_EQ(CountColorInRect(0, 0, 0, 639, 13, 7), 640 * 14);
  EXPECT_EQ(CountColorInRect(0, 0, 14, 639, 349, 0), 640 * 336);
}

TEST_F(KernelTest, ViewPortCoordinatesAndClipping) {
  SetViewPort(100, 50, 199, 99, true);
  PutPixel(0, 0, 6);
  EXPECT_EQ(EgaPixel(0, 100, 50), 6);
  EXPECT_EQ(GetPixel(0, 0), 6);
  SetFillStyle(SolidFill, 2);
  Bar(-10, -10, 200, 200);  // clipped to the viewport
  EXPECT_EQ(Ink(0).X1, 100);
  EXPECT_EQ(Ink(0).Y1, 50);
  EXPECT_EQ(Ink(0).X2, 199);
  EXPECT_EQ(Ink(0).Y2, 99);
  ClearDevice();
  SetViewPort(100, 50, 199, 99, false);
  Bar(-10, -10, 1000, 1000);  // clip off: drawn beyond the viewport, clipped to the screen
  InkBox b = Ink(0);
  EXPECT_EQ(b.X1, 90);
  EXPECT_EQ(b.Y1, 40);
  EXPECT_EQ(b.X2, 639);
  EXPECT_EQ(b.Y2, 349);
}

TEST_F(KernelTest, SetBkColorAndGraphDefaultsOnThePalette) {
  const uint8_t standard[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  EXPECT_EQ(0, std::memcmp(Ega.Palette, standard, 16));
  SetBkColor(1);
  EXPECT_EQ(Ega.Palette[0], 0x01);  // index 0 shows blue
  EXPECT_EQ(0, std::memcmp(Ega.Palette + 1, standard + 1, 15));
  SetBkColor(6);
  EXPECT_EQ(Ega.Palette[0], 0x14);
  GraphDefaults();
  EXPECT_EQ(0, std::memcmp(Ega.Palette, standard, 16));

  // SetAllPalette: the kernel's copy takes Size entries, then all sixteen go to the registers.
  PaletteType p{};
  p.Size = 3;
  p.Colors[0] = 0x3F, p.Colors[1] = 0x10, p.Colors[2] = -1;  // -1 keeps the colour
  SetAllPalette(p);
  EXPECT_EQ(Ega.Palette[0], 0x3F);
  EXPECT_EQ(Ega.Palette[1], 0x10);
  EXPECT_EQ(Ega.Palette[2], 0x02);
  EXPECT_EQ(0, std::memcmp(Ega.Palette + 3, standard + 3, 13));
  SetBkColor(1);  // the kernel's entry 1, not the standard one
  EXPECT_EQ(Ega.Palette[0], 0x10);
  PaletteType d{};
  GetDefaultPalette(d);
  EXPECT_EQ(d.Size, 16);
  SetAllPalette(d);  // the readers' standard table yields the standard palette
  EXPECT_EQ(0, std::memcmp(Ega.Palette, standard, 16));
}

TEST_F(KernelTest, GraphDefaultsRestoresTheDrawingStateAndKeepsThePages) {
  SetActivePage(1);
  SetVisualPage(1);
  SetColor(3);
  SetFillStyle(SolidFill, 4);
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetTextStyle(TriplexFont, HorizDir, 14);
  SetViewPort(0, 14, 639, 349, false);
  MoveTo(30, 40);
  SetBkColor(1);
  GraphDefaults();
  EXPECT_EQ(GetActivePage(), 1);
  EXPECT_EQ(GetVisualPage(), 1);
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(Ega.Palette[0], 0x00);
  EXPECT_EQ(Graph.FillPattern, SolidFill);
  EXPECT_EQ(Graph.FillColour, 15);
  EXPECT_EQ(Graph.LineThickness, NormWidth);
  EXPECT_EQ(Graph.Font, DefaultFont);
  EXPECT_EQ(Graph.CharSize, 1);
  EXPECT_EQ(Graph.CurX, 0);
  EXPECT_EQ(Graph.CurY, 0);
  EXPECT_EQ(TextHeight("M"), 8);
  PutPixel(0, 0, 9);  // the whole-screen viewport again
  EXPECT_EQ(EgaPixel(1, 0, 0), 9);
}

TEST_F(KernelTest, ModeAndRegistration) {
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 349);
  EXPECT_GE(RegisterBGIdriver(EgaVgaDriverProc), 0);
  EXPECT_EQ(RegisterBGIfont(TriplexFontProc), TriplexFont);
  EXPECT_EQ(RegisterBGIfont(SmallFontProc), SmallFont);
  EXPECT_LT(RegisterBGIdriver(nullptr), 0);  // the failure path stays
  EXPECT_LT(RegisterBGIfont(nullptr), 0);
  int16_t driver = Detect, mode = 0;
  DetectGraph(driver, mode);  // no host: an EGA
  EXPECT_EQ(driver, EGA);
  EXPECT_GT(mode, 0);
  Scribble(0, 1);
  Scribble(1, 2);
  SetActivePage(1);
  driver = EGA, mode = EGAHi;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(GetActivePage(), 0);
  EXPECT_EQ(GetVisualPage(), 0);
  EXPECT_TRUE(Ink(0).Empty());
  EXPECT_TRUE(Ink(1).Empty());
  EXPECT_EQ(Ega.MapMask, 0x0F);
}

class FakeHost : public Host {
 public:
  bool Display = true;
  int Opened = 0, Closed = 0;
  bool OpenDisplay() override { return ++Opened, Display; }
  void CloseDisplay() override { ++Closed; }
  void Present(const uint32_t*) override {}
  void WaitEvents() override {}
  void PumpEvents() override {}
  void Sleep(uint32_t) override {}
  void Tone(uint32_t) override {}
  uint32_t TimeOfDayMs() override { return 0; }
  void TextOut(std::string_view) override {}
};

TEST_F(KernelTest, DetectGraphIsTheHostsAdapterTest) {
  FakeHost host;
  SetHost(&host);
  int16_t driver = Detect, mode = 0;
  DetectGraph(driver, mode);
  EXPECT_EQ(host.Opened, 1);
  EXPECT_EQ(driver, EGA);
  EXPECT_EQ(mode, EGAHi);
  CloseGraph();
  EXPECT_EQ(host.Closed, 1);
  host.Display = false;
  driver = Detect, mode = 0;
  DetectGraph(driver, mode);
  EXPECT_TRUE(driver <= 0 || mode <= 0);  // refused by the start-up test
  EXPECT_FALSE((driver == EGA || driver == VGA) && mode > 0);
  SetHost(nullptr);
}

TEST_F(KernelTest, DrawSerialCountsChangesOnly) {
  uint64_t s = Ega.DrawSerial;
  SetFillStyle(SolidFill, 5);
  Bar(10, 10, 20, 20);
  EXPECT_GT(Ega.DrawSerial, s);
  s = Ega.DrawSerial;
  Bar(10, 10, 20, 20);  // the same bar again changes nothing
  EXPECT_EQ(Ega.DrawSerial, s);
  SetVisualPage(1);
  EXPECT_GT(Ega.DrawSerial, s);
  s = Ega.DrawSerial;
  SetBkColor(1);
  EXPECT_GT(Ega.DrawSerial, s);
  s = Ega.DrawSerial;
  PutPixel(700, 10, 3);  // off the screen
  EXPECT_EQ(Ega.DrawSerial, s);
  OutTextXY(0, 100, "x");
  EXPECT_GT(Ega.DrawSerial, s);
}

TEST_F(KernelTest, MapMaskStaysPlainAcrossCalls) {
  SetFillStyle(SolidFill, 3);
  Bar(0, 0, 100, 100);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Rectangle(5, 5, 50, 50);
  SetTextStyle(TriplexFont, HorizDir, 6);
  OutTextXY(10, 10, "MIRAKO");
  std::vector<uint8_t> block(ImageSize(0, 0, 20, 20));
  GetImage(0, 0, 20, 20, block.data());
  PutImage(3, 3, block.data(), CopyPut);
  ClearDevice();
  EXPECT_EQ(Ega.MapMask, 0x0F);
}

}  // namespace
