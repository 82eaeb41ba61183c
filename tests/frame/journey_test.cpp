// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Whole games as a player plays them, through the real start-up sequence: a puzzle saved midway
// and finished in a later run, and a folder full of things that are no pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pictures/picture.hpp"
#include "platform/cp437.hpp"
#include "puzzle/board.hpp"
#include "puzzle/play.hpp"
#include "support/game_fixtures.hpp"
#include "support/picture_fixtures.hpp"
#include "support/save_fixtures.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

namespace {

const char* const Closing = "Tack för att du har spelat MIRAKO version 1.00.\n";

const PictureIndices& Colourful() {
  static const PictureIndices p = ColourfulPicture();
  return p;
}

class Journey : public TempDirTest {};

// Level 2 played a little, saved and quit; a new run loads it, finishes it and hears the fanfare
// once, at the last swap; TAB then shows the whole picture, clean of notice and bar.
TEST_F(Journey, APuzzleSavedMidwayIsFinishedInANewRun) {
  WritePcxPicture("BILD", Colourful());
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "keys");
    ScriptOptions o;
    o.NoMouse = !mouse;
    ScriptResult first = RunGame(TitleToLevel(2) +
                                     "key ENTER\nkey PGDN\nkey ENTER\nkey TAB\n"
                                     "key ENTER\n" +
                                     SaveFromPlay + QuitFromMenu,
                                 o);
    ASSERT_EQ(first.ExitStatus, 0) << first.Error;
    EXPECT_EQ(first.Output, Closing);
    const std::vector<int16_t> saved = BoardNumbers();
    ASSERT_EQ(SaveFileLines().size(), 76u);

    // Load from the title, with no picture chosen yet.
    const std::string load = "key ENTER\nkey F3\ntype 5\nkey ENTER\n";
    ScriptResult loaded = RunGame(load, o);
    ASSERT_EQ(loaded.ExitStatus, 3) << loaded.Error;
    ASSERT_EQ(BoardNumbers(), saved);
    ASSERT_TRUE(Game.PuzzleReady);
    const std::string solve = SolveByKeysScript();

    ScriptResult r =
        RunGame(load + solve + "snap solved.png\nkey TAB\nsnap whole.png\nkey ENTER\n" +
                    "snap back.png\nkey ESC\n" + QuitFromMenu,
                o);
    ASSERT_EQ(r.ExitStatus, 0) << r.Error;
    EXPECT_EQ(r.Output, Closing);
    EXPECT_EQ(r.StepsLeft, 0u);
    EXPECT_EQ(TonesPlayed(r.Tones),
              FanfarePitches());  // once, and only when the last piece went home
    for (int s = 1; s <= Game.PieceCount; ++s) ASSERT_EQ(Game.Board[s].Number, s) << "slot " << s;

    const ScriptSnap* whole = SnapNamed(r, "whole.png");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->ShownPage, 0);
    EXPECT_EQ(whole->Indices, Colourful());  // no notice, no bar, no pointer on page 0
    const ScriptSnap* solved = SnapNamed(r, "solved.png");
    const ScriptSnap* back = SnapNamed(r, "back.png");
    ASSERT_TRUE(solved && back);
    EXPECT_EQ(back->ShownPage, 1);
    EXPECT_TRUE(SameIndices(*solved, *back));  // TAB changes nothing on the board
  }
}

// A folder of 300 entries with a truncated PCX, a 640 x 480 PCX, random bytes as an SCR, a
// directory named like a picture and one good picture: each bad one is reported in the box or
// loads as far as it goes, the program never leaves the menus, and the good one plays.
TEST_F(Journey, AFolderOfBrokenPicturesStillPlays) {
  std::vector<uint8_t> good = PcxBytes(Colourful());
  WriteTestFile("A.PCX", std::vector<uint8_t>(good.begin(), good.begin() + 700));
  std::vector<uint8_t> tall = good;
  tall[10] = 0xDF, tall[11] = 0x01;  // last line 479
  WriteTestFile("B.PCX", tall);
  std::mt19937 gen(7);
  std::vector<uint8_t> noise(3000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(gen());
  WriteTestFile("C.SCR", noise);
  fs::create_directory("D.PCX");
  WritePcxPicture("E", Colourful());
  for (int i = 0; i < 295; ++i) WriteTestFile("Z" + std::to_string(i) + ".TXT", {});

  const std::string notEga = Cp437("PCX-bilden är ej av EGA-format.");
  const std::string enter = Cp437("Tryck på ENTER för att fortsätta.");
  // Each choice, its box dismissed (ENTER does nothing on the bare bar), then a level that must
  // not start, and ESC that must not leave the menu.
  std::string script = "key ENTER\n";
  for (int item = 1; item <= 4; ++item) {
    std::string n = std::to_string(item);
    script += "key F2\ntype " + n + "\nkey ENTER\nsnap box" + n + ".png\nkey ENTER\n";
    if (item != 1 && item != 3) script += "key F3\ntype 1\nkey ENTER\nkey ESC\n";
  }
  script +=
      "key F2\ntype 5\nkey ENTER\nkey F3\ntype 1\nkey ENTER\nsnap board.png\n"
      "key ENTER\nkey RIGHT\nkey ENTER\nkey ESC\n" +
      std::string(QuitFromMenu);
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "keys");
    ScriptOptions o;
    o.NoMouse = !mouse;
    ScriptResult r = RunGame(script, o);
    ASSERT_EQ(r.ExitStatus, 0) << r.Error;
    EXPECT_EQ(r.Output, Closing);
    EXPECT_EQ(r.StepsLeft, 0u);
    const ScriptSnap* b2 = SnapNamed(r, "box2.png");
    const ScriptSnap* b4 = SnapNamed(r, "box4.png");
    ASSERT_TRUE(b2 && b4);
    EXPECT_EQ(b2->ShownPage, 1);
    EXPECT_TRUE(MessageShown(*b2, notEga, enter));
    EXPECT_EQ(b4->ShownPage, 1);
    EXPECT_TRUE(MessageShown(*b4, "    Bilden D finns ej!", enter));
    const ScriptSnap* board = SnapNamed(r, "board.png");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->ShownPage, 1);
    EXPECT_EQ(board->Index(1, 1), 14);  // the frame on the first cell
    EXPECT_EQ(Picture.PictureName, "E");
    EXPECT_EQ(Game.PieceCount, 40);
  }
}

}  // namespace

// A saved puzzle whose picture has gone: after the "finns ej" box the menus must still be seen,
// so that the player can choose another picture.
TEST_F(Journey, AfterASavedPuzzlesPictureIsGoneTheMenusAreSeen) {
  WritePcxPicture("BILD", Colourful());
  ASSERT_EQ(RunGame(TitleToLevel(1) + SaveFromPlay + QuitFromMenu, KeysOnly()).ExitStatus, 0);
  fs::remove("BILD.PCX");
  WritePcxPicture("ANNAN", Colourful());
  ScriptResult r = RunGame(
      "key ENTER\nkey F3\ntype 5\nkey ENTER\nkey ENTER\nkey F2\nsnap menu.png\n", KeysOnly());
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  const ScriptSnap* menu = SnapNamed(r, "menu.png");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->Index(118, 5), 0);    // the open tab: black
  EXPECT_EQ(menu->Index(120, 20), 15);  // its panel: white
}

// A load with no saved puzzle leaves page 1 active while the bar is on page 0 with the picture;
// a new game then must still cut the picture without the bar: every piece shows the picture, and
// TAB shows it whole.
TEST_F(Journey, ANewGameAfterAFailedLoadCutsNoBarIntoThePieces) {
  WritePcxPicture("BILD", Colourful());
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "keys");
    ScriptOptions o;
    o.NoMouse = !mouse;
    ScriptResult r = RunGame(
        "key ENTER\nkey F2\ntype 1\nkey ENTER\nkey F3\ntype 5\nkey ENTER\nkey ENTER\n"
        "key F3\ntype 1\nkey ENTER\nsnap board.png\nkey TAB\nsnap whole.png\nkey ENTER\n",
        o);
    ASSERT_EQ(r.ExitStatus, 3) << r.Error;
    ASSERT_TRUE(Game.PuzzleReady);
    EXPECT_EQ(Game.PieceCount, 40);
    EXPECT_TRUE(BoardShowsItsNumbers(Colourful()));
    const ScriptSnap* whole = SnapNamed(r, "whole.png");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->ShownPage, 0);
    EXPECT_TRUE(whole->Indices == Colourful());  // no bar left on page 0
  }
}

// In play a button goes down on a piece and a key is pressed while it is held: the runner still
// delivers the release (no hang), the click selects, and the key is taken after it.
TEST_F(Journey, AKeyPressedWhileAButtonIsHeldIsTakenAfterTheRelease) {
  WritePcxPicture("BILD", Colourful());
  ScriptResult r = RunGame(TitleToLevel(1) + "move 100 100\npress left\nkey ESC\nrelease left\n" +
                           "snap menu.png\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_EQ(r.StepsLeft, 0u);
  const ScriptSnap* menu = SnapNamed(r, "menu.png");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->Index(5, 5), 15);  // ESC, taken after the release, opened the menu bar
}
