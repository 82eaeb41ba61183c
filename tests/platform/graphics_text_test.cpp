// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Text: the 8 x 8 font's glyphs and their placement by the top-left corner, and the stroked
// faces at the places the program writes them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "graphics_test_util.hpp"
#include "platform/fonts/fonts.hpp"

namespace {

TEST_F(KernelTest, BitmapTextStandsWithItsTopLeftAtThePoint) {
  struct Case {
    int x, y, size;
    unsigned char ch;
  };
  const Case cases[] = {
      {100, 50, 1, 'M'}, {237, 39, 1, 'B'}, {3, 0, 1, 0x84}, {13, 7, 2, 'A'}, {600, 300, 3, 0x99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "glyph " << int(c.ch) << " at " << c.x << "," << c.y << " size " << c.size);
    ClearDevice();
    SetColor(10);
    SetTextStyle(DefaultFont, HorizDir, c.size);
    OutTextXY(c.x, c.y, std::string(1, char(c.ch)));
    for (int y = c.y - 1; y <= c.y + 8 * c.size; ++y)
      for (int x = c.x - 1; x <= c.x + 8 * c.size; ++x) {
        int r = (y - c.y) / c.size, k = (x - c.x) / c.size;
        bool in = y >= c.y && x >= c.x && r < 8 && k < 8;
        bool on = in && (Font8x8[c.ch][r] & (0x80 >> k));
        ASSERT_EQ(EgaPixel(0, x, y), on ? 10 : 0) << x << "," << y;
      }
  }
}

TEST_F(KernelTest, TextIsTransparentAndOutTextMovesThePoint) {
  SetFillStyle(SolidFill, 15);
  Bar(0, 0, 639, 12);
  SetColor(0);
  OutTextXY(20, 3, "F1 - HJ\x8ELP");
  EXPECT_EQ(CountColorInRect(0, 0, 0, 639, 2, 15), 640 * 3);  // above the text: the bar stays
  EXPECT_EQ(EgaPixel(0, 19, 5), 15);
  EXPECT_EQ(TextWidth("F1 - HJ\x8ELP"), 80);
  EXPECT_EQ(TextHeight("F1"), 8);
  ClearDevice();
  SetColor(15);
  MoveTo(100, 100);
  OutText("Version ");
  EXPECT_EQ(Graph.CurX, 164);
  OutText("1.00");
  EXPECT_EQ(Graph.CurX, 196);
  auto moved = Snapshot(0);
  ClearDevice();
  OutTextXY(100, 100, "Version 1.00");
  EXPECT_EQ(Snapshot(0), moved);
}

TEST(Font8x8, SwedishLettersAreDrawnAndDistinct) {
  const unsigned char letters[] = {0x86, 0x84, 0x94, 0x8F, 0x8E, 0x99, 'a', 'o', 'A', 'O'};
  std::set<std::string> glyphs;
  for (unsigned char c : letters) {
    std::string g(reinterpret_cast<const char*>(Font8x8[c]), 8);
    EXPECT_NE(g, std::string(8, '\0')) << int(c);
    glyphs.insert(g);
  }
  EXPECT_EQ(glyphs.size(), std::size(letters));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Font8x8[' ']), 8), std::string(8, '\0'));
  // The ring of å is above the a's bowl: å and a share their lower rows.
  EXPECT_EQ(Font8x8[0x86][7], Font8x8['a'][7]);
}

TEST_F(KernelTest, TitleLettersStandApartAboveTheVersionLine) {
  const char name[] = "MIRAKO";
  InkBox prev;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(testing::Message() << "letter " << name[i]);
    ClearDevice();
    SetTextStyle(TriplexFont, HorizDir, 14);
    SetColor(12);
    OutTextXY(65 + 90 * i, 10, std::string(1, name[i]));
    InkBox b = Ink(0);
    ASSERT_FALSE(b.Empty());
    EXPECT_GE(b.X1, 65 + 90 * i);  // from its place
    EXPECT_GE(b.Y1, 10);
    EXPECT_LT(b.Y2, 160 - 8);    // well above "Version 1.00"
    EXPECT_GT(b.Y2 - b.Y1, 50);  // a title, not a caption
    if (i > 0) {
      EXPECT_GT(b.X1, prev.X2 + 1);  // not touching the letter before
    }
    EXPECT_LT(b.X2, 639);
    prev = b;
  }
  // The letters stand across the middle of the screen.
  EXPECT_LT(std::abs((72 + prev.X2) / 2 - 320), 20);
}

TEST_F(KernelTest, AboutTitleFitsInsideThePanelFrame) {
  SetTextStyle(TriplexFont, HorizDir, 6);
  OutTextXY(177, 8, "M I R A K O");
  InkBox b = Ink(0);
  ASSERT_FALSE(b.Empty());
  EXPECT_GT(b.X1, 169);  // inside the frame (169, 17)-(496, 115)
  EXPECT_LT(b.X2, 496);
  EXPECT_GT(b.Y1, 17);                                  // and so below the menu bar
  EXPECT_LT(b.Y2, 69);                                  // above the version line of the panel
  EXPECT_LT(std::abs((b.X1 - 169) - (496 - b.X2)), 6);  // about centred
}

TEST_F(KernelTest, VersionLineReadsAsOneText) {
  SetTextStyle(SmallFont, HorizDir, 6);
  int w = TextWidth("Version ");
  EXPECT_GE(w, 70);  // "1.00" follows at 331 as after a space
  EXPECT_LE(w, 80);
  OutTextXY(255, 160, "Version ");
  InkBox v = Ink(0);
  ClearDevice();
  OutTextXY(331, 160, "1.00");
  InkBox n = Ink(0);
  EXPECT_GE(v.Y1, 160);
  EXPECT_GE(n.X1 - v.X2, 6);  // a word gap
  EXPECT_LE(n.X1 - v.X2, 20);
  EXPECT_LE(v.Y2, n.Y2 + 1);
  EXPECT_GE(v.Y2, n.Y2 - 1);  // on one baseline
  EXPECT_GT(TextHeight("V"), v.Y2 - v.Y1);
}

TEST_F(KernelTest, StrokedSwedishLettersDifferFromTheirBases) {
  for (uint16_t font : {TriplexFont, SmallFont}) {
    SetTextStyle(font, HorizDir, 6);
    std::set<std::vector<uint8_t>> seen;
    for (int c : {0x86, 0x84, 0x94, 0x8F, 0x8E, 0x99, int('a'), int('o'), int('A'), int('O')}) {
      ClearDevice();
      OutTextXY(100, 100, std::string(1, char(c)));
      EXPECT_FALSE(Ink(0).Empty()) << int(c);
      seen.insert(Snapshot(0));
    }
    EXPECT_EQ(seen.size(), 10u);
  }
}

}  // namespace
