// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The picture loading flow: the loader choice, the flags and the two messages on page 1.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "menus/message.hpp"
#include "pictures/picture.hpp"
#include "pictures/picture_files.hpp"
#include "pictures/scr.hpp"
#include "platform/cp437.hpp"
#include "platform/ega.hpp"
#include "platform/graphics.hpp"
#include "puzzle/board.hpp"
#include "support/game_fixtures.hpp"
#include "support/picture_fixtures.hpp"
#include "support/support.hpp"

namespace {

const uint8_t OwnPalette[16] = {0x05, 0x3F, 0x01, 0x02, 0x03, 0x04, 0x06, 0x07,
                                0x10, 0x11, 0x12, 0x13, 0x2A, 0x2B, 0x2C, 0x2D};

const PictureIndices& Noise0() {
  static const PictureIndices p = NoisePicture(11);
  return p;
}
const PictureIndices& Noise1() {
  static const PictureIndices p = NoisePicture(12);
  return p;
}

// Page 0 and page 1 hold noise; page 1 is shown and active, as both callers leave it, and the
// colour is black, as the menus leave it (the box's text is drawn in the colour in force).
void Stage() {
  EnterGraphics();
  DrawPicturePage(0, Noise0());
  DrawPicturePage(1, Noise1());
  SetActivePage(1);
  SetVisualPage(1);
  SetColor(0);
}

struct Outcome {
  ScriptResult run;
  PictureIndices page0;
  uint16_t activePage = 99;
  uint8_t palette[16] = {};
};

// Runs the loader choice on a picture (a box, if one comes, is snapped on page 1 and answered).
Outcome Load(
    const std::string& name, const std::string& kind, const std::function<void()>& before = [] {}) {
  Outcome out;
  out.run = RunEntry(
      [&] {
        Stage();
        before();
        Picture.PictureName = Cp437(name);
        Picture.PictureKind = kind;
        LoadCurrentPicture();
        out.activePage = GetActivePage();
      },
      "snap box.png 1\nkey ENTER\n", KeysOnly());
  out.page0 = PageIndices(0);
  std::memcpy(out.palette, Ega.Palette, 16);
  return out;
}

// Page 1 as ShowMessage draws the two lines over the stage.
ScriptSnap ExpectedBox(const std::string& line1Utf8) {
  ScriptResult r = RunEntry(
      [&] {
        Stage();
        ShowMessage(Cp437(line1Utf8), Cp437("Tryck på ENTER för att fortsätta."));
      },
      "snap expected.png 1\nkey ENTER\n", KeysOnly());
  EXPECT_EQ(r.Snaps.size(), 1u);
  return r.Snaps.empty() ? ScriptSnap{} : r.Snaps[0];
}

bool ScrReaderPresent() {
  // The reader opens a raw picture that exists; until it does the palette cases cannot run.
  PictureDir dir;
  WriteScrPicture("PROBE", FlatPicture(1), false, OwnPalette);
  return ReadScr("PROBE", 0) != ScrCannotOpen;
}

class LoadingFlow : public ::testing::Test {
 protected:
  PictureDir dir_;
};

TEST_F(LoadingFlow, MissingScrAndPcxGiveTheSameBoxOnPage1) {
  ScriptSnap expected = ExpectedBox("    Bilden SUNSET finns ej!");
  for (const char* kind : {"SCR", "PCX"}) {
    Outcome o = Load("SUNSET", kind);
    ASSERT_EQ(o.run.Snaps.size(), 1u) << kind;
    EXPECT_EQ(o.run.Snaps[0].Indices, expected.Indices) << kind;
    EXPECT_EQ(o.run.StepsLeft, 0u) << kind;
    EXPECT_FALSE(Game.PictureLoaded) << kind;
    EXPECT_TRUE(Game.LoadFailed) << kind;
    EXPECT_EQ(o.activePage, 0) << kind;
    EXPECT_EQ(o.page0, Noise0()) << kind;  // nothing was opened, nothing written
  }
}

// The box holds 76 characters a line: a long name (one from a saved file) is shortened so the
// sentence keeps its end.
TEST_F(LoadingFlow, ALongMissingNameIsShortenedNotTheSentence) {
  const std::string fits(55, 'N');
  const std::string name80 = "LANG" + std::string(76, 'X');
  struct Case {
    std::string name, line;
  } cases[] = {
      {fits, "    Bilden " + fits + " finns ej!"},
      {fits + "Z", "    Bilden " + fits.substr(0, 52) + "... finns ej!"},
      {name80, "    Bilden " + name80.substr(0, 52) + "... finns ej!"},
  };
  for (const Case& c : cases) {
    ASSERT_LE(c.line.size(), 76u);
    ScriptSnap expected = ExpectedBox(c.line);
    Outcome o = Load(c.name, "PCX");
    ASSERT_EQ(o.run.Snaps.size(), 1u) << c.name;
    EXPECT_TRUE(o.run.Snaps[0].Indices == expected.Indices) << c.name;
  }
}

TEST_F(LoadingFlow, ADirectoryNamedLikeAPictureIsMissing) {
  std::filesystem::create_directory("PICS.PCX");
  std::filesystem::create_directory("PICS.SCR");
  ScriptSnap expected = ExpectedBox("    Bilden PICS finns ej!");
  for (const char* kind : {"SCR", "PCX"}) {
    Outcome o = Load("PICS", kind);
    ASSERT_EQ(o.run.Snaps.size(), 1u) << kind;
    EXPECT_EQ(o.run.Snaps[0].Indices, expected.Indices) << kind;
    EXPECT_FALSE(Game.PictureLoaded);
  }
}

TEST_F(LoadingFlow, APcxOfAnotherHeightIsNotEgaAndLeavesPage0ButSetsTheStandardPalette) {
  // A 640 x 480 header: the last line number is 479.
  std::vector<uint8_t> bytes = PcxBytes(FlatPicture(9));
  bytes[10] = 479 & 0xFF;
  bytes[11] = 479 >> 8;
  WriteTestFile("TALL.PCX", bytes);
  ScriptSnap expected = ExpectedBox("PCX-bilden är ej av EGA-format.");
  Outcome o = Load("TALL", "PCX", [] {
    uint8_t table[17];
    std::memcpy(table, OwnPalette, 16);
    table[16] = 0;
    BiosSetAllPalette(table);
  });
  ASSERT_EQ(o.run.Snaps.size(), 1u);
  EXPECT_EQ(o.run.Snaps[0].Indices, expected.Indices);
  EXPECT_EQ(o.page0, Noise0());
  EXPECT_EQ(0, std::memcmp(o.palette, StandardEgaPalette, 16));
  EXPECT_FALSE(Game.PictureLoaded);
  EXPECT_TRUE(Game.LoadFailed);
  EXPECT_EQ(o.activePage, 0);
}

TEST_F(LoadingFlow, APcxPictureLoadsIntoPage0WithoutABox) {
  WritePcxPicture("GOOD", ColourfulPicture());
  Outcome o = Load("GOOD", "PCX");
  EXPECT_TRUE(o.run.Snaps.empty());
  EXPECT_EQ(o.run.StepsLeft, 2u);  // no box asked for a key
  EXPECT_EQ(o.page0, ColourfulPicture());
  EXPECT_TRUE(Game.PictureLoaded);
  EXPECT_FALSE(Game.LoadFailed);
  EXPECT_EQ(o.activePage, 0);
  EXPECT_EQ(PageIndices(1), Noise1());
}

TEST_F(LoadingFlow, LoadFailedStaysAfterALaterSuccess) {
  WritePcxPicture("GOOD", FlatPicture(3));
  RunEntry(
      [] {
        Stage();
        Picture = {"GONE", "PCX"};
        LoadCurrentPicture();
        Picture = {"GOOD", "PCX"};
        LoadCurrentPicture();
      },
      "key ENTER\n", KeysOnly());
  EXPECT_TRUE(Game.PictureLoaded);
  EXPECT_TRUE(Game.LoadFailed);
  EXPECT_EQ(PageIndices(0), FlatPicture(3));
}

TEST_F(LoadingFlow, AnyOtherKindLoadsNothingAndChangesNoFlag) {
  WritePcxPicture("GOOD", FlatPicture(3));
  for (const char* kind : {"pcx", "Scr", "TXT", "", "PCX "}) {
    Outcome o = Load("GOOD", kind, [] {
      Game.PictureLoaded = true;
      Game.LoadFailed = false;
    });
    EXPECT_TRUE(o.run.Snaps.empty()) << kind;
    EXPECT_EQ(o.page0, Noise0()) << kind;
    EXPECT_TRUE(Game.PictureLoaded) << kind;
    EXPECT_FALSE(Game.LoadFailed) << kind;
  }
}

TEST_F(LoadingFlow, AnScrPaletteStaysUntilAPcxRestoresTheStandardOne) {
  if (!ScrReaderPresent()) GTEST_SKIP() << "the SCR reader has not landed yet";
  WriteScrPicture("OWN", ColourfulPicture(), true, OwnPalette);
  WritePcxPicture("STD", FlatPicture(2));
  uint8_t afterScr[16] = {}, afterPcx[16] = {};
  PictureIndices scrPage;
  RunEntry(
      [&] {
        Stage();
        Picture = {"OWN", "SCR"};
        LoadCurrentPicture();
        ASSERT_TRUE(Game.PictureLoaded);
        scrPage = PageIndices(0);
        // Drawing afterwards (a menu) keeps the palette.
        SetActivePage(1);
        SetFillStyle(SolidFill, 15);
        Bar(0, 0, 639, 12);
        std::memcpy(afterScr, Ega.Palette, 16);
        Picture = {"STD", "PCX"};
        LoadCurrentPicture();
        std::memcpy(afterPcx, Ega.Palette, 16);
      },
      "", KeysOnly());
  EXPECT_EQ(scrPage, ColourfulPicture());
  uint8_t own[16];
  std::memcpy(own, OwnPalette, 16);
  own[0] &= 0x3F;
  EXPECT_EQ(0, std::memcmp(afterScr, own, 16));
  EXPECT_EQ(0, std::memcmp(afterPcx, StandardEgaPalette, 16));
}

TEST_F(LoadingFlow, AnScrThatCannotBeReadReadsAsMissing) {
  if (!ScrReaderPresent()) GTEST_SKIP() << "the SCR reader has not landed yet";
  // A compressed picture whose coded data ends early: status 2, told as a missing file.
  std::vector<uint8_t> bytes = ScrCompressedBytes(DitheredPicture(), OwnPalette);
  ASSERT_FALSE(bytes.empty());
  bytes.resize(bytes.size() / 2);
  WriteTestFile("HALF.SCR", bytes);
  ScriptSnap expected = ExpectedBox("    Bilden HALF finns ej!");
  Outcome o = Load("HALF", "SCR");
  ASSERT_EQ(o.run.Snaps.size(), 1u);
  EXPECT_EQ(o.run.Snaps[0].Indices, expected.Indices);
  EXPECT_FALSE(Game.PictureLoaded);
  EXPECT_TRUE(Game.LoadFailed);
}

}  // namespace
