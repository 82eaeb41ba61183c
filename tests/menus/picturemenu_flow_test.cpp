// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The picture menu end to end: the whole program under the script runner, in a folder of the
// test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "frame/frame.hpp"
#include "menus/menubar.hpp"
#include "menus/picturemenu.hpp"
#include "pictures/picture.hpp"
#include "pictures/picture_files.hpp"
#include "platform/cp437.hpp"
#include "platform/memory.hpp"
#include "puzzle/board.hpp"
#include "support/menu_stage.hpp"
#include "support/picmenu_text.hpp"
#include "support/picture_fixtures.hpp"
#include "support/support.hpp"

namespace {

const uint8_t OwnPalette[16] = {0x08, 0x3F, 0x01, 0x02, 0x03, 0x04, 0x06, 0x07,
                                0x10, 0x11, 0x12, 0x13, 0x2A, 0x2B, 0x2C, 0x2D};

// Past the title screen and into the picture menu.
const char* const OpenMenu = "key ENTER\nkey F2\n";
// A snap of the open menu, closed again so that the run does not end inside it.
const char* const SnapList = "snap list.png\nkey ESC\n";

// The item line of item i as the panel writes it: black on white, or white on black when
// highlighted.
bool ShowsItem(const ScriptSnap& snap, int x, int i, const std::string& name, bool highlighted) {
  return SnapShowsText(snap, x, 13 * i + 11, std::to_string(i) + ". " + name, highlighted ? 15 : 0,
                       highlighted ? 0 : 15);
}

// The visible page is page 0 with the menu bar over the picture.
void ExpectPictureUnderBar(const ScriptSnap& snap, const PictureIndices& picture) {
  EXPECT_EQ(snap.ShownPage, 0);
  EXPECT_EQ(snap.Index(600, 0), 15);
  EXPECT_EQ(snap.Index(600, 12), 15);
  EXPECT_EQ(snap.Index(600, 13), 0);
  bool same = true;
  for (int y = 14; y < 350 && same; ++y)
    for (int x = 0; x < 640 && same; ++x) same = snap.Index(x, y) == picture[y * 640 + x];
  EXPECT_TRUE(same) << "page 0 below the bar is not the picture";
}

std::string Numbered(const char* prefix, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%02d", prefix, i);
  return name;
}

class PictureMenuFlow : public ::testing::Test {
 protected:
  PictureDir dir_;
};

TEST_F(PictureMenuFlow, ListsThePicturesAndAChoiceLoadsIntoPage0WithTheBar) {
  const PictureIndices picture = ColourfulPicture();
  WritePcxPicture("A", picture);
  WriteScrPicture("B", FlatPicture(5), false, OwnPalette);
  WriteTestFile("LISTA.TXT", {'x'});
  WriteTestFile("MIRAKO.SAV", {'x'});
  ScriptResult r = RunGame(
      std::string(OpenMenu) + "snap list.png\nkey ENTER\nsnap chosen.png\nkey ESC\nsnap esc.png\n",
      KeysOnly());
  EXPECT_EQ(r.ExitStatus, 3) << r.Error;  // still in the menu when the script ends
  ASSERT_EQ(r.Snaps.size(), 3u);
  EXPECT_EQ(OpenTab(r.Snaps[0]), 60);
  // Two items, and the panel ends at 13 x 2 + 27.
  EXPECT_EQ(r.Snaps[0].Index(120, 53), 15);
  EXPECT_EQ(r.Snaps[0].Index(120, 54), 0);
  EXPECT_EQ(Picture.PictureName, "A");
  EXPECT_EQ(Picture.PictureKind, "PCX");
  EXPECT_TRUE(Game.PictureLoaded);
  EXPECT_TRUE(Game.BoardEmpty);
  EXPECT_FALSE(Game.PuzzleReady);
  ExpectPictureUnderBar(r.Snaps[1], picture);
  // No level chosen yet: ESC on the bar does nothing.
  EXPECT_EQ(r.Snaps[2].Indices, r.Snaps[1].Indices);
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 133, 1, "A", true));
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 133, 2, "B", false));
}

TEST_F(PictureMenuFlow, AnScrPaletteStaysForTheMenusUntilAPcxRestoresTheStandardOne) {
  WritePcxPicture("A", FlatPicture(2));
  WriteScrPicture("B", ColourfulPicture(), true, OwnPalette);
  ScriptResult r = RunGame(std::string(OpenMenu) +
                               "key 2\nkey ENTER\nsnap scr.png\nkey F2\nsnap menu.png\n"
                               "key 1\nkey ENTER\nsnap pcx.png\n",
                           KeysOnly());
  ASSERT_EQ(r.Snaps.size(), 3u) << r.Error;
  ExpectPictureUnderBar(r.Snaps[0], ColourfulPicture());
  uint8_t own[16];
  std::memcpy(own, OwnPalette, 16);
  own[0] &= 0x3F;
  EXPECT_EQ(0, std::memcmp(r.Snaps[0].Palette, own, 16));
  EXPECT_EQ(OpenTab(r.Snaps[1]), 60);
  EXPECT_EQ(0, std::memcmp(r.Snaps[1].Palette, own, 16));
  ExpectPictureUnderBar(r.Snaps[2], FlatPicture(2));
  EXPECT_EQ(0, std::memcmp(r.Snaps[2].Palette, StandardEgaPalette, 16));
}

TEST_F(PictureMenuFlow, NumbersLineUpFromTenPictures) {
  for (int n : {9, 10}) {
    PictureDir dir;
    for (int i = 1; i <= n; ++i) WriteTestFile(Numbered("P", i) + ".PCX", {'x'});
    ScriptResult r = RunGame(std::string(OpenMenu) + SnapList, KeysOnly());
    ASSERT_EQ(r.Snaps.size(), 1u) << r.Error;
    const int oneDigit = n > 9 ? 141 : 133;
    EXPECT_TRUE(ShowsItem(r.Snaps[0], oneDigit, 1, "P01", true)) << n;
    EXPECT_TRUE(ShowsItem(r.Snaps[0], oneDigit, 9, "P09", false)) << n;
    if (n == 10) {
      EXPECT_TRUE(ShowsItem(r.Snaps[0], 133, 10, "P10", false));
    }
  }
}

TEST_F(PictureMenuFlow, ThirtyPicturesListTheFirst23) {
  for (int i = 30; i >= 1; --i) WriteTestFile(Numbered("Q", i) + ".SCR", {'x'});
  ScriptResult r = RunGame(std::string(OpenMenu) + SnapList, KeysOnly());
  ASSERT_EQ(r.Snaps.size(), 1u) << r.Error;
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 133, 23, "Q23", false));
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 141, 9, "Q09", false));
  EXPECT_EQ(r.Snaps[0].Index(120, 326), 15);
  EXPECT_EQ(r.Snaps[0].Index(120, 327), 0);
}

TEST_F(PictureMenuFlow, ClosingWithoutAChoiceLeavesEverythingAsItWas) {
  WritePcxPicture("A", FlatPicture(2));
  WritePcxPicture("B", FlatPicture(3));
  ScriptResult r = RunGame(
      "key ENTER\nsnap bar.png\nkey F2\nkey ESC\nsnap esc.png\n"
      "key F2\nkey LEFT\nsnap left.png\nkey ESC\nkey F2\nkey RIGHT\n"
      "snap right.png\nkey ESC\nkey F2\nkey F2\nsnap f2.png\n",
      KeysOnly());
  ASSERT_EQ(r.Snaps.size(), 5u) << r.Error;
  EXPECT_EQ(r.Snaps[1].Indices, r.Snaps[0].Indices);
  EXPECT_EQ(OpenTab(r.Snaps[2]), 59);
  EXPECT_EQ(OpenTab(r.Snaps[3]), 61);
  EXPECT_EQ(r.Snaps[4].Indices, r.Snaps[0].Indices);
  EXPECT_EQ(Picture.PictureName, "");
  EXPECT_FALSE(Game.PictureLoaded);
}

TEST_F(PictureMenuFlow, AnEmptyFolderSaysSoAndEndsTheProgram) {
  WriteTestFile("LISTA.TXT", {'x'});
  std::filesystem::create_directory("BILDER");
  ScriptResult r = RunGame(std::string(OpenMenu) + "snap none.png\nkey ENTER\n", KeysOnly());
  EXPECT_EQ(r.ExitStatus, 0) << r.Error;
  EXPECT_EQ(r.HaltCode, 0);
  EXPECT_NE(r.Output.find("Tack för att du har spelat MIRAKO version 1.00."), std::string::npos)
      << r.Output;
  ASSERT_EQ(r.Snaps.size(), 1u);
  EXPECT_TRUE(SnapShowsText(r.Snaps[0], 133, 24, "INGA BILDFILER", 0, 15));
  EXPECT_TRUE(SnapShowsText(r.Snaps[0], 133, 37, Cp437("Tryck på ENTER"), 0, 15));
  // The box: (118,14)-(258,53).
  EXPECT_EQ(r.Snaps[0].Index(257, 52), 15);
  EXPECT_EQ(r.Snaps[0].Index(259, 52), 0);
}

TEST_F(PictureMenuFlow, AListedDirectoryFailsToLoadWithTheMissingMessage) {
  std::filesystem::create_directory("PICS.PCX");
  WritePcxPicture("Z", FlatPicture(2));
  ScriptResult r = RunGame(std::string(OpenMenu) +
                               "key ENTER\nsnap box.png\nkey ENTER\n"
                               "snap after.png\n",
                           KeysOnly());
  ASSERT_EQ(r.Snaps.size(), 2u) << r.Error;
  // The box is on page 1, shown while the picture loads; page 1 is black below the bar.
  EXPECT_EQ(r.Snaps[0].ShownPage, 1);
  const std::string line1 = "    Bilden PICS finns ej!";
  const std::string line2 = Cp437("Tryck på ENTER för att fortsätta.");
  const int x1 = (639 - 8 * static_cast<int>(line2.size()) - 28) / 2;
  EXPECT_TRUE(SnapShowsText(r.Snaps[0], x1 + 15, 163, line1, 0, 15));
  EXPECT_TRUE(SnapShowsText(r.Snaps[0], x1 + 15, 176, line2, 0, 15));
  EXPECT_EQ(r.Snaps[0].Index(300, 300), 0);
  // Then page 0 with the bar over black, and no way back to a board.
  ExpectPictureUnderBar(r.Snaps[1], FlatPicture(0));
  EXPECT_FALSE(Game.PictureLoaded);
  EXPECT_TRUE(Game.LoadFailed);
  EXPECT_FALSE(Game.PuzzleReady);
}

TEST_F(PictureMenuFlow, TodaysFileNamesAreListedAsDosNamesAndLoad) {
  WritePcxPicture("sunset", FlatPicture(4));  // sunset.PCX
  WriteTestFile("my holiday.pcx", PcxBytes(FlatPicture(5)));
  WriteTestFile("sj\xc3\xb6.pcx", PcxBytes(FlatPicture(6)));
  ScriptResult r = RunGame(std::string(OpenMenu) +
                               "snap list.png\nkey 3\nkey ENTER\nsnap 3.png\n"
                               "key F2\nkey 1\nkey ENTER\nsnap 1.png\n"
                               "key F2\nkey 2\nkey ENTER\nsnap 2.png\n",
                           KeysOnly());
  ASSERT_EQ(r.Snaps.size(), 4u) << r.Error;
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 133, 1, "MY~KDXIG", true));
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 133, 2, Cp437("SJÖ"), false));
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 133, 3, "SUNSET", false));
  ExpectPictureUnderBar(r.Snaps[1], FlatPicture(4));
  ExpectPictureUnderBar(r.Snaps[2], FlatPicture(5));
  ExpectPictureUnderBar(r.Snaps[3], FlatPicture(6));
  EXPECT_TRUE(Game.PictureLoaded);
  EXPECT_FALSE(Game.LoadFailed);
}

TEST_F(PictureMenuFlow, AClickOnAnItemLoadsItWithThePointerKeptOffThePicture) {
  WritePcxPicture("A", FlatPicture(2));
  WritePcxPicture("B", FlatPicture(3));
  // Item 2's line is y 37; the pointer is then moved off into the bar's empty right end.
  ScriptResult r = RunGame("key ENTER\nkey F2\nclick left 180 40\nmove 620 2\nsnap b.png\n", {});
  ASSERT_EQ(r.Snaps.size(), 1u) << r.Error;
  EXPECT_EQ(Picture.PictureName, "B");
  EXPECT_TRUE(Game.PictureLoaded);
  // Where the pointer was when the item was clicked, the picture shows, not a stale arrow.
  bool clean = true;
  for (int y = 40; y < 56; ++y)
    for (int x = 180; x < 196; ++x) clean = clean && r.Snaps[0].Index(x, y) == 3;
  EXPECT_TRUE(clean);
  EXPECT_EQ(r.Snaps[0].ShownPage, 0);
}

TEST_F(PictureMenuFlow, AChoiceDiscardsTheBoardEvenWhenThePictureFailsToLoad) {
  WritePcxPicture("A", ColourfulPicture());
  std::filesystem::create_directory("B.PCX");
  // A, level 1, play; ESC back to the bar; then B, which cannot be loaded.
  ScriptResult r = RunGame(std::string(OpenMenu) +
                               "key ENTER\nkey F3\nkey ENTER\nsnap board.png\nkey ESC\n"
                               "key F2\nkey 2\nkey ENTER\nkey ENTER\nsnap after.png\n",
                           KeysOnly());
  ASSERT_EQ(r.Snaps.size(), 2u) << r.Error;
  EXPECT_EQ(r.Snaps[0].ShownPage, 1);  // the board was in play
  EXPECT_EQ(Picture.PictureName, "B");
  EXPECT_TRUE(Game.BoardEmpty);
  EXPECT_FALSE(Game.PictureLoaded);
  EXPECT_FALSE(Game.PuzzleReady);
  // Only the bar's strip is still held: every piece's block was released.
  EXPECT_EQ(BlocksInUse(), 1u);
  EXPECT_EQ(MemInUse(), MenuBar.MenuBarSaveSize);
  ExpectPictureUnderBar(r.Snaps[1], FlatPicture(0));
}

}  // namespace

// A picture given to the game as it starts: after the title the picture menu is open on it, one
// ENTER loads it, and the next opening starts on item 1 again.
TEST_F(PictureMenuFlow, APictureGivenAtStartIsHighlightedOnceRightAfterTheTitle) {
  for (const char* name : {"A", "B", "C"}) WritePcxPicture(name, FlatPicture(3));
  ScriptResult r = RunEntry(
      [] {
        PictureList.WantedPicture = "C.PCX";
        RunMirako();
      },
      "key ENTER\nsnap menu.png\nkey ENTER\nsnap chosen.png\nkey F2\nsnap again.png\nkey ESC\n",
      KeysOnly());
  ASSERT_EQ(r.Snaps.size(), 3u) << r.Error;
  EXPECT_EQ(OpenTab(r.Snaps[0]), 60);
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 133, 1, "A", false));
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 133, 3, "C", true));
  EXPECT_EQ(Picture.PictureName, "C");
  ExpectPictureUnderBar(r.Snaps[1], FlatPicture(3));
  EXPECT_TRUE(ShowsItem(r.Snaps[2], 133, 1, "A", true));
  EXPECT_TRUE(ShowsItem(r.Snaps[2], 133, 3, "C", false));
}
