// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The main-menu loop: which menu opens for each key and click, how menus chain, and when the
// loop hands back to play.
#include "menus/mainmenu.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "menus/menubar.hpp"
#include "platform/graphics.hpp"
#include "platform/memory.hpp"
#include "pointer/pointer.hpp"
#include "puzzle/board.hpp"
#include "puzzle/play.hpp"
#include "support/game_fixtures.hpp"
#include "support/menu_stage.hpp"
#include "support/picture_fixtures.hpp"
#include "support/support.hpp"

namespace {

struct LoopRun {
  ScriptResult result;
  std::vector<int> tabs;   // the menus as the player saw them open, 0 for the bare bar
  bool returned = false;   // the loop handed back to play
  std::string difference;  // the display after the loop against before it
  uint16_t colourAfter = 0;
};

LoopRun RunLoop(const std::string& script, bool mouse, bool puzzle) {
  LoopRun run;
  RecordTabsAtIdle(true);
  run.result = RunEntry(
      [&] {
        EnterMenuStage();
        Game.PictureLoaded = puzzle;
        Game.PuzzleReady = puzzle;
        DisplayBytes before = CopyDisplay();
        MainMenuLoop();
        run.returned = true;
        run.colourAfter = GetColor();
        run.difference = DisplayDifference(before, CopyDisplay());
      },
      script, MenuOptions(mouse));
  run.tabs = TabsSeen();
  RecordTabsAtIdle(false);
  return run;
}

struct DispatchCase {
  const char* script;
  std::vector<int> tabs;
  bool mouseOnly;
};

// Every case ends with the loop still waiting on the bar (no puzzle to go back to).
void ExpectDispatch(const std::vector<DispatchCase>& cases) {
  for (bool mouse : {false, true}) {
    for (const DispatchCase& c : cases) {
      if (c.mouseOnly && !mouse) continue;
      SCOPED_TRACE(std::string(c.script) + (mouse ? " (mouse)" : " (no mouse)"));
      LoopRun run = RunLoop(c.script, mouse, false);
      EXPECT_EQ(run.result.ExitStatus, 3) << run.result.Error;
      EXPECT_FALSE(run.returned);
      EXPECT_EQ(run.tabs, c.tabs);
      // The bar is still up (right of any pointer).
      EXPECT_EQ(CountColour(1, 520, 13, 639, 13, 0), 120);
      EXPECT_EQ(PagePixel(1, 520, 1), 15);
    }
  }
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\n";
  return s;
}

TEST(MainMenuLoop, KeysOpenTheirPanelsAndPanelsChain) {
  ExpectDispatch({
      {"", {0}, false},
      {"key F1", {0, 59}, false},
      {"key F4", {0, 62}, false},
      {"key F1\nkey LEFT", {0, 59, 62}, false},
      {"key F4\nkey RIGHT", {0, 62, 59}, false},
      {"key F1\nkey F4\nkey F1", {0, 59, 62, 59}, false},
      {"key F1\nkey F1", {0, 59, 0}, false},
      {"key F4\nkey ENTER", {0, 62, 0}, false},
      {"key F1\nkey ESC", {0, 59, 0}, false},
      // Help open: letters, up and other F-keys keep it; the bar ignores arrows, digits, letters.
      {"key F1\nkey a\nkey UP\nkey F5", {0, 59}, false},
      {"key LEFT\nkey RIGHT\nkey 5\nkey a\nkey F5\nkey ENTER", {0}, false},
      // ESC and the right button before any puzzle are ignored; a click then opens at once.
      {"key ESC\nkey F1", {0, 59}, false},
      {"key ESC\nclick left 20 5", {0, 59}, true},
      {"key ENTER\nclick left 20 5", {0, 59}, true},
      {"click right\nclick left 20 5", {0, 59}, true},
  });
}

TEST(MainMenuLoop, ClicksOnTheBarOpenTheTitleUnderThem) {
  ExpectDispatch({
      {"click left 14 5", {0}, true},
      {"click left 15 5", {0, 59}, true},
      {"click left 103 5", {0, 59}, true},
      {"click left 104 5", {0}, true},
      {"click left 20 11", {0, 59}, true},
      {"click left 20 12", {0}, true},
      {"click left 431 0", {0, 62}, true},
      {"click left 496 5", {0}, true},
      // A click on another title while a panel is open closes it and opens that one.
      {"key F1\nclick left 440 5", {0, 59, 62}, true},
      {"click left 20 5\nclick left 440 5", {0, 59, 62}, true},
      {"click left 440 5\nclick left 20 5", {0, 62, 59}, true},
      // The panel's own title closes it.
      {"click left 20 5\nclick left 20 5", {0, 59, 0}, true},
      // The press acts where the pointer was before it, not where the mouse is at the release.
      {"move 20 5\npress left\nmove 200 200\nrelease left", {0, 59}, true},
  });
}

TEST(MainMenuLoop, PictureAndLevelMenusChainLikeThePanels) {
  ScopedTempDir dir;
  WritePcxPicture("A", FlatPicture(2));  // the picture menu lists one picture
  // Each script closes the last menu again: their saved areas are freed.
  ExpectDispatch({
      {"key F2\nkey ESC", {0, 60, 0}, false},
      {"key F3\nkey ESC", {0, 61, 0}, false},
      {"key F2\nkey F2", {0, 60, 0}, false},
      {"key F3\nkey F3", {0, 61, 0}, false},
      {"key F1\nkey RIGHT\nkey ESC", {0, 59, 60, 0}, false},
      {"key F4\nkey LEFT\nkey ESC", {0, 62, 61, 0}, false},
      {"key F1\nkey F3\nkey ESC", {0, 59, 61, 0}, false},
      {"key F2\nkey LEFT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey ESC",
       {0, 60, 59, 60, 61, 62, 0},
       false},
      {"key F3\nkey RIGHT\nkey RIGHT\nkey LEFT\nkey ESC", {0, 61, 62, 59, 62, 0}, false},
      {"key F1\nclick left 300 5\nkey ESC", {0, 59, 61, 0}, true},
      {"click left 20 5\nclick left 150 5\nclick left 300 5\nkey ESC", {0, 59, 60, 61, 0}, true},
  });
}

TEST(MainMenuLoop, ALevelChosenEndsTheLoopWithTheBoardLeftUnderTheBar) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "no mouse");
    bool returned = false, boardShown = false;
    ScriptResult r = RunEntry(
        [&] {
          EnterMenuStage();  // page 0 holds the picture
          Game.PictureLoaded = true;
          MainMenuLoop();
          returned = true;
          boardShown = BoardShowsItsNumbers(NoisePicture(7));
        },
        // ESC is ignored while a picture but no puzzle exists.
        "key ESC\nkey F3\nkey 1\nkey ENTER", MenuOptions(mouse));
    EXPECT_EQ(r.ExitStatus, 0) << r.Error;
    EXPECT_TRUE(returned);
    EXPECT_TRUE(Game.LevelChosen && Game.PuzzleReady);
    EXPECT_EQ(Game.GridCols, 8);
    EXPECT_TRUE(boardShown);  // the strip was not put back over the new board
  }
}

TEST(MainMenuLoop, EscOrRightButtonWithAPuzzleLeavesAndRestoresTheStrip) {
  struct Case {
    const char* script;
    bool mouseOnly;
  } cases[] = {
      {"key ESC", false},
      {"key F1\nkey ESC\nkey ESC", false},
      {"key F4\nkey RIGHT\nkey ENTER\nkey ESC", false},
      {"click right", true},
      {"move 400 200\nclick left 20 5\nclick right\nmove 10 300\nclick right", true},
  };
  for (bool mouse : {false, true}) {
    for (const Case& c : cases) {
      if (c.mouseOnly && !mouse) continue;
      SCOPED_TRACE(std::string(c.script) + (mouse ? " (mouse)" : " (no mouse)"));
      LoopRun run = RunLoop(c.script, mouse, true);
      EXPECT_EQ(run.result.ExitStatus, 0) << run.result.Error;
      EXPECT_TRUE(run.returned);
      EXPECT_EQ(run.result.StepsLeft, 0u);
      EXPECT_EQ(run.difference, "");
      EXPECT_EQ(run.colourAfter, 14);
    }
  }
}

TEST(MainMenuLoop, EntryClearsTheLastRunsFlags) {
  // A level chosen in an earlier run must not end this one: only ESC does.
  bool returned = false;
  uint8_t lastKey = 0;
  ScriptResult r = RunEntry(
      [&] {
        EnterMenuStage();
        Game.PictureLoaded = Game.PuzzleReady = true;
        Game.LevelChosen = Game.GameLoaded = Game.LoadFailed = true;
        Play.LastKey = 72;
        MainMenuLoop();
        returned = true;
        lastKey = Play.LastKey;
      },
      Lines({"snap /dev/null", "key ESC"}), MenuOptions(true));
  EXPECT_EQ(r.ExitStatus, 0) << r.Error;
  EXPECT_TRUE(returned);
  EXPECT_EQ(r.Snaps.size(), 1u);
  EXPECT_EQ(lastKey, 255);
  EXPECT_FALSE(Game.LevelChosen || Game.GameLoaded || Game.LoadFailed);
}

TEST(MainMenuLoop, PointerIsShownOnTheBarAndGoneAfterwards) {
  int yellowOpen = -1;
  size_t blocksBefore = 0, blocksAfter = 0;
  ScriptResult r = RunEntry(
      [&] {
        EnterMenuStage(1);
        Game.PictureLoaded = Game.PuzzleReady = true;
        blocksBefore = BlocksInUse();
        MainMenuLoop();
        blocksAfter = BlocksInUse();
        yellowOpen = CountColour(1, 0, 0, 639, 349, 14);
      },
      Lines({"move 500 300", "snap /dev/null", "key F1", "move 200 60", "snap /dev/null", "key ESC",
             "key ESC"}),
      MenuOptions(true));
  ASSERT_EQ(r.ExitStatus, 0) << r.Error;
  ASSERT_EQ(r.Snaps.size(), 2u);
  // The arrow follows the mouse on the bare bar and over an open panel.
  EXPECT_EQ(r.Snaps[0].Index(501, 301), 14);
  EXPECT_EQ(CountSnap(r.Snaps[0], 0, 0, 639, 349, 14),
            CountSnap(r.Snaps[0], 500, 300, 515, 315, 14));
  EXPECT_EQ(r.Snaps[1].Index(201, 61), 14);
  EXPECT_EQ(CountSnap(r.Snaps[1], 0, 0, 639, 349, 14), CountSnap(r.Snaps[1], 200, 60, 215, 75, 14));
  EXPECT_EQ(yellowOpen, 0);
  // MenuBarSave is the one block the loop keeps.
  EXPECT_LE(blocksAfter, blocksBefore + 1);
}

}  // namespace

namespace {

TEST(MainMenuLoop, FromPlayEscBringsUpTheBarAndTheSecondEscPutsTheBoardBack) {
  ScopedTempDir dir;
  WritePcxPicture("A", ColourfulPicture());
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "no mouse");
    ScriptResult r = RunGame(Lines({
                                 "key ENTER",                  // the title
                                 "key F2", "key ENTER",        // picture 1
                                 "key ESC",                    // ignored: no puzzle yet
                                 "key F3", "key ENTER",        // level 1: a new game
                                 "snap /dev/null",             // in play
                                 "key ESC", "snap /dev/null",  // the bar over the board
                                 "key F1", "key ESC",
                                 "key ESC",  // back to play
                             }),
                             MenuOptions(mouse));
    EXPECT_EQ(r.ExitStatus, 3) << r.Error;  // playing when the script ends
    EXPECT_EQ(r.StepsLeft, 0u);
    ASSERT_EQ(r.Snaps.size(), 2u);
    const ScriptSnap& play = r.Snaps[0];
    const ScriptSnap& menu = r.Snaps[1];
    EXPECT_EQ(play.ShownPage, 1);
    EXPECT_EQ(menu.ShownPage, 1);
    EXPECT_EQ(OpenTab(menu), 0);
    EXPECT_EQ(CountSnap(menu, 20, 13, 639, 13, 0), 620);  // left of it the pointer may rest
    EXPECT_EQ(CountSnap(menu, 20, 0, 639, 2, 15), 620 * 3);
    EXPECT_FALSE(SnapDiffers(menu, play.Indices, 0, 17, 639, 349));
    // Back in play: the board exactly as it was.
    EXPECT_EQ(SnapNow().Indices, play.Indices);
  }
}

}  // namespace
