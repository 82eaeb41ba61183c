// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The level menu (F3) through whole games in the script runner.
#include "menus/levelmenu.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pictures/picture.hpp"
#include "platform/cp437.hpp"
#include "puzzle/board.hpp"
#include "support/game_fixtures.hpp"
#include "support/menu_stage.hpp"
#include "support/picture_fixtures.hpp"
#include "support/save_fixtures.hpp"
#include "support/support.hpp"

namespace {

const PictureIndices& Colourful() {
  static const PictureIndices p = ColourfulPicture();
  return p;
}

const char* const ClosingLine = "Tack för att du har spelat MIRAKO version 1.00.";

class LevelMenuGame : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    WritePcxPicture("BILD", Colourful());
  }
};

// Item i's highlight bar, x 252 to 439: mostly black while it is highlighted.
bool Highlighted(const ScriptSnap& snap, int item) {
  int y = 13 * item + 11;
  return CountSnap(snap, 252, y - 3, 439, y + 9, 0) > 188 * 13 / 2;
}

}  // namespace

TEST(LevelItems, AreSevenItemsOfExactly22Characters) {
  for (const char* item : LevelItems) EXPECT_EQ(Cp437(item).size(), 22u) << item;
  EXPECT_STREQ(LevelItems[3], "4. Svårast - 800 bitar");
  EXPECT_STREQ(LevelItems[6], "7. Avsluta            ");
}

TEST_F(LevelMenuGame, DigitsHighlightTheirItemAndEnterStartsThatLevel) {
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    // 8, 9 and 0 are skipped; the digit then highlights its item; the menu ends with ENTER and
    // the next key already moves the cursor in play.
    ScriptResult r =
        RunGame("key ENTER\nkey F2\nkey ENTER\nkey F3\nsnap open.png\ntype 890" +
                    std::to_string(level) + "\nsnap chosen.png\nkey ENTER\nkey RIGHT\n",
                KeysOnly());
    ASSERT_EQ(r.ExitStatus, 3) << r.Error;
    const ScriptSnap *open = SnapNamed(r, "open.png"), *chosen = SnapNamed(r, "chosen.png");
    ASSERT_TRUE(open && chosen);
    EXPECT_EQ(OpenTab(*open), 61);
    EXPECT_TRUE(Highlighted(*open, 1));
    for (int item = 1; item <= 7; ++item)
      EXPECT_EQ(Highlighted(*chosen, item), item == level) << item;
    EXPECT_EQ(Game.GridCols, Levels[level - 1].Cols);
    EXPECT_EQ(Game.GridRows, Levels[level - 1].Rows);
    EXPECT_FALSE(Game.BoardEmpty);
    EXPECT_EQ(Game.CursorCol, 1);
  }
}

TEST_F(LevelMenuGame, DigitsFiveToSevenHighlightTheirItems) {
  ScriptResult r = RunGame(
      "key ENTER\nkey F3\ntype 5\nsnap 5.png\ntype 6\nsnap 6.png\ntype 7\n"
      "snap 7.png\nkey ESC\n",
      KeysOnly());
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  for (int item = 5; item <= 7; ++item) {
    const ScriptSnap* s = SnapNamed(r, std::to_string(item) + ".png");
    ASSERT_TRUE(s);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(Highlighted(*s, i), i == item) << item << " " << i;
  }
}

TEST_F(LevelMenuGame, ALevelWithoutAPictureStartsNothing) {
  ScriptResult r = RunGame(
      "key ENTER\nsnap bar.png\nkey F3\ntype 2\nkey ENTER\nsnap after.png\n"
      "key F2\nkey ENTER\n",
      KeysOnly());
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  const ScriptSnap *bar = SnapNamed(r, "bar.png"), *after = SnapNamed(r, "after.png");
  ASSERT_TRUE(bar && after);
  EXPECT_TRUE(SameIndices(*bar, *after));  // the menu closed, the bar stays, nothing else
  // The grid keeps the choice, but choosing a picture afterwards starts no game by itself.
  EXPECT_EQ(Game.GridCols, 10);
  EXPECT_EQ(Game.GridRows, 7);
  EXPECT_FALSE(Game.LevelChosen);
  EXPECT_TRUE(Game.PictureLoaded);
  EXPECT_TRUE(Game.BoardEmpty);
}

TEST_F(LevelMenuGame, EscAndF3CloseItAndTheArrowsOpenTheNeighbours) {
  struct Case {
    const char* key;
    int opens;  // the tab open afterwards, 0 none
  };
  const Case cases[] = {{"ESC", 0}, {"F3", 0}, {"LEFT", 60}, {"RIGHT", 62}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ScriptResult r = RunGame(TitleToLevel(1) + "key ESC\nsnap bar.png\nkey F3\nkey " + c.key +
                                 "\nsnap after.png\nkey ESC\n",
                             KeysOnly());
    ASSERT_EQ(r.ExitStatus, 3) << r.Error;
    const ScriptSnap *bar = SnapNamed(r, "bar.png"), *after = SnapNamed(r, "after.png");
    ASSERT_TRUE(bar && after);
    EXPECT_EQ(OpenTab(*after), c.opens);
    if (c.opens == 0) {
      EXPECT_TRUE(SameIndices(*bar, *after));
    }
    EXPECT_EQ(Game.GridCols, 8);  // no effect on the game in play
    EXPECT_FALSE(Game.LevelChosen);
    EXPECT_FALSE(Game.BoardEmpty);
  }
}

TEST_F(LevelMenuGame, QuitEndsTheProgramFromAnyState) {
  const std::pair<const char*, std::string> roads[] = {
      {"at start-up", "key ENTER\n"},
      {"with a picture and no board", "key ENTER\nkey F2\nkey ENTER\n"},
      {"from play", TitleToLevel(1) + "key ESC\n"},
      {"after a refused load", "key ENTER\nkey F3\ntype 5\nkey ENTER\nkey ENTER\n"},
  };
  for (bool mouse : {false, true}) {
    for (const auto& [what, road] : roads) {
      SCOPED_TRACE(std::string(what) + (mouse ? " with a mouse" : ""));
      ScriptOptions o;
      o.NoMouse = !mouse;
      ScriptResult r = RunGame(road + QuitFromMenu, o);
      EXPECT_EQ(r.ExitStatus, 0) << r.Error;
      EXPECT_EQ(r.HaltCode, 0);
      EXPECT_NE(r.Output.find(ClosingLine), std::string::npos) << r.Output;
      EXPECT_EQ(r.StepsLeft, 0u);
    }
  }
}

TEST_F(LevelMenuGame, AFirstGameWithTheKeyboardAlone) {
  // The board comes from the clock, which the runner starts at the same time every run.
  ASSERT_EQ(RunGame(TitleToLevel(1), KeysOnly()).ExitStatus, 3);
  std::string solve = SolveByKeysScript();
  ScriptResult r = RunGame(TitleToLevel(1) + solve + SaveFromPlay + QuitFromMenu, KeysOnly());
  ASSERT_EQ(r.ExitStatus, 0) << r.Error;
  EXPECT_EQ(TonesPlayed(r.Tones), FanfarePitches());
  std::vector<std::string> lines = SaveFileLines();
  ASSERT_EQ(lines.size(), 46u);
  for (int s = 1; s <= 40; ++s) EXPECT_EQ(lines[5 + s], std::to_string(s));
  EXPECT_NE(r.Output.find(ClosingLine), std::string::npos);
}

TEST_F(LevelMenuGame, AFirstGameWithTheMouseAlone) {
  // Title, the F2 title, picture 1, the F3 title, level 1.
  const std::string start =
      "click left\nclick left 150 5\nclick left 150 27\nclick left 300 5\nclick left 300 27\n";
  ASSERT_EQ(RunGame(start).ExitStatus, 3);
  std::string solve = SolveByClicksScript();
  // The right button opens the menu; the F3 title, item 6; the F3 title, item 7.
  ScriptResult r = RunGame(start + solve +
                           "click right\nclick left 300 5\nclick left 300 92\n"
                           "click left 300 5\nclick left 300 105\n");
  ASSERT_EQ(r.ExitStatus, 0) << r.Error;
  EXPECT_EQ(TonesPlayed(r.Tones), FanfarePitches());
  std::vector<std::string> lines = SaveFileLines();
  ASSERT_EQ(lines.size(), 46u);
  for (int s = 1; s <= 40; ++s) EXPECT_EQ(lines[5 + s], std::to_string(s));
  EXPECT_NE(r.Output.find(ClosingLine), std::string::npos);
}
