// Display memory: the table-driven page conversion agrees with the pixel-by-pixel one, and the
// EGA colour bits give the expected host colours.
#include <gtest/gtest.h>

#include "graphics_test_util.hpp"

namespace {

TEST(EgaRender, TableMatchesThePixelLoop) {
  EgaReset();
  Scribble(0, 21);
  Scribble(1, 22);
  const uint8_t palette[17] = {0x3F, 0x00, 0x12, 0x24, 0x09, 0x2D, 0x1B, 0x36, 0x01,
                               0x02, 0x04, 0x08, 0x10, 0x20, 0x15, 0x2A, 0};
  BiosSetAllPalette(palette);
  std::vector<uint32_t> a(EgaWidth * EgaHeight), b(EgaWidth * EgaHeight), c(EgaWidth * EgaHeight);
  for (int page : {0, 1}) {
    EgaRenderPage(page, a.data());
    EgaRenderPagePairs(page, b.data());
    EgaRenderPageBitLoop(page, c.data());
    EXPECT_EQ(a, c) << "page " << page;
    EXPECT_EQ(b, c) << "page " << page;
  }
  EgaReset();
}

TEST(EgaRender, ColourBitsAndPixelOrder) {
  EXPECT_EQ(EgaRgb(0x00), 0x000000u);
  EXPECT_EQ(EgaRgb(0x01), 0x0000AAu);  // blue at two thirds
  EXPECT_EQ(EgaRgb(0x14), 0xAA5500u);  // brown: red, and green at one third
  EXPECT_EQ(EgaRgb(0x3F), 0xFFFFFFu);
  EXPECT_EQ(EgaRgb(0x38), 0x555555u);
  EgaReset();
  Ega.Planes[0][0] = 0x80;            // leftmost pixel of page 0 has colour 1
  Ega.Planes[3][0x8000 + 80] = 0x01;  // page 1, line 1, pixel 7 has colour 8
  std::vector<uint32_t> px(EgaWidth * EgaHeight);
  EgaRenderPage(0, px.data());
  EXPECT_EQ(px[0], 0xFF0000AAu);
  EXPECT_EQ(px[1], 0xFF000000u);
  EgaRenderPage(1, px.data());
  EXPECT_EQ(px[EgaWidth + 7], 0xFF555555u);
  EXPECT_EQ(EgaPixel(1, 7, 1), 8);
  EgaReset();
}

}  // namespace
