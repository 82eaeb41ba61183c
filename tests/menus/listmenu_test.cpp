// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The list menu: keys, digits with the running number, the mouse, and what it hands back.
#include "menus/listmenu.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "menus/menubar.hpp"
#include "platform/graphics.hpp"
#include "pointer/pointer.hpp"
#include "support/menu_stage.hpp"
#include "support/support.hpp"

namespace {

struct Geometry {
  int16_t left, right, count;
};
constexpr Geometry Seven{244, 447, 7};         // as the level menu
constexpr Geometry TwentyThree{118, 242, 23};  // as the picture menu with 23 pictures

int16_t ItemX(const Geometry& g, int i) {
  return static_cast<int16_t>(g.count > 9 && i < 10 ? g.left + 23 : g.left + 15);
}

struct ListRun {
  ScriptResult result;
  int16_t selection = -1;
  MenuKeyPair key{};
  std::vector<int> highlighted;  // items drawn highlighted at the end
  ScriptSnap before;             // the panel as its caller drew it
  ScriptSnap after;
};

// Draws the panel as a caller does and runs the menu with selection 1 and MenuKey (255, 61).
// pointer: where the mouse rests when the menu opens (with a mouse).
ListRun RunList(const Geometry& g, const std::string& script, bool mouse, int px = 600,
                int py = 300, bool keepBefore = false) {
  ListRun run;
  run.result = RunEntry(
      [&] {
        EnterMenuStage(1);
        DrawMenuBar();
        DrawMenuTitle(MenuTitles[2].TabX1, MenuTitles[2].TabX2, 0, 15, "F3");
        DrawPanelFrame(g.left, 14, g.right, g.count);
        std::vector<std::string> items;
        for (int i = 1; i <= g.count; ++i) {
          items.push_back(std::to_string(i) + ". ITEM" + std::string(i % 5, 'X'));
          OutTextXY(ItemX(g, i), static_cast<int16_t>(13 * i + 11), items.back());
        }
        if (Mouse.MousePresent) {
          MouseSetPos(static_cast<int16_t>(px), static_cast<int16_t>(py));
          Mouse.PointerX = Mouse.PrevPointerX = static_cast<int16_t>(px);
          Mouse.PointerY = Mouse.PrevPointerY = static_cast<int16_t>(py);
        }
        if (keepBefore) run.before = SnapNow();
        if (Mouse.MousePresent) ShowPointer(Mouse.PointerX, Mouse.PointerY, ArrowShape);
        int16_t selection = 1;
        MenuKeyPair key{255, 61};
        RunListMenu(g.left, 14, g.right, g.count, items, selection, key);
        run.selection = selection;
        run.key = key;
      },
      script, MenuOptions(mouse));
  run.after = SnapNow();
  for (int i = 1; i <= g.count; ++i)
    if (run.after.Index(g.left + 8, 13 * i + 8) == 0) run.highlighted.push_back(i);
  return run;
}

struct KeyCase {
  const char* script;
  int16_t selection;
  uint8_t ch, scan;
  int highlighted;
};

void ExpectKeys(const Geometry& g, const std::vector<KeyCase>& cases) {
  for (bool mouse : {false, true}) {
    for (const KeyCase& c : cases) {
      SCOPED_TRACE(std::to_string(g.count) + " items: " + c.script + (mouse ? " (mouse)" : ""));
      ListRun run = RunList(g, c.script, mouse);
      ASSERT_EQ(run.result.ExitStatus, 0) << run.result.Error;
      EXPECT_EQ(run.result.StepsLeft, 0u);
      EXPECT_EQ(run.selection, c.selection);
      EXPECT_EQ(run.key.Ch, c.ch);
      EXPECT_EQ(run.key.Scan, c.scan);
      EXPECT_EQ(run.highlighted, std::vector<int>{c.highlighted});
      // The pointer is hidden on the way out.
      EXPECT_EQ(CountSnap(run.after, 0, 0, 639, 349, 14), 0);
    }
  }
}

TEST(ListMenu, SevenItems) {
  ExpectKeys(Seven,
             {
                 {"key 3\nkey ENTER", 3, 255, 61, 3},
                 {"key 7\nkey ENTER", 7, 255, 61, 7},
                 // 8, 9 and 0 do not qualify and are skipped.
                 {"key 8\nkey 9\nkey 0\nkey ENTER", 1, 255, 61, 1},
                 {"key 1\nkey 0\nkey 5\nkey ENTER", 5, 255, 61, 5},
                 {"key UP\nkey ENTER", 7, 255, 61, 7},
                 {"key 7\nkey DOWN\nkey ENTER", 1, 255, 61, 1},
                 {"key DOWN\nkey DOWN\nkey UP\nkey DOWN\nkey DOWN\nkey ENTER", 4, 255, 61, 4},
                 // Keys without a meaning are skipped.
                 {"key a\nkey F5\nkey HOME\nkey TAB\nkey PGDN\nkey 4\nkey ENTER", 4, 255, 61, 4},
                 {"key ESC", 0, 255, 61, 1},
                 {"key 4\nkey ESC", 0, 255, 61, 4},
                 {"key F1", 0, 0, 59, 1},
                 {"key F2", 0, 0, 60, 1},
                 {"key F3", 0, 0, 61, 1},
                 {"key F4", 0, 0, 62, 1},
                 {"key 2\nkey LEFT", 0, 0, 75, 2},
                 {"key RIGHT", 0, 0, 77, 1},
             });
}

TEST(ListMenu, TwentyThreeItemsTakeTwoDigitNumbers) {
  ExpectKeys(TwentyThree, {
                              {"key 1\nkey 0\nkey ENTER", 10, 255, 61, 10},
                              {"key 1\nkey 5\nkey ENTER", 15, 255, 61, 15},
                              {"key 0\nkey 5\nkey ENTER", 5, 255, 61, 5},
                              {"key 2\nkey 4\nkey ENTER", 4, 255, 61, 4},
                              {"key 3\nkey ENTER", 3, 255, 61, 3},
                              {"key 2\nkey 3\nkey ENTER", 23, 255, 61, 23},
                              {"key 2\nkey 3\nkey 1\nkey ENTER", 1, 255, 61, 1},
                              {"key 9\nkey 0\nkey ENTER", 9, 255, 61, 9},
                              // The running number survives the arrows.
                              {"key 1\nkey DOWN\nkey 2\nkey ENTER", 12, 255, 61, 12},
                              {"key UP\nkey ENTER", 23, 255, 61, 23},
                              {"key 2\nkey 3\nkey DOWN\nkey ENTER", 1, 255, 61, 1},
                              {"key 1\nkey 2\nkey F3", 0, 0, 61, 12},
                          });
}

TEST(ListMenu, MovingTheHighlightRestoresTheOldItemAndInvertsTheNew) {
  for (const Geometry& g : {Seven, TwentyThree}) {
    for (int steps : {1, 2, 9, 12}) {
      if (steps >= g.count) continue;
      std::string script;
      for (int i = 0; i < steps; ++i) script += "key DOWN\n";
      ListRun run =
          RunList(g, script, false, 600, 300, true);  // ends waiting, highlight on item steps + 1
      ASSERT_EQ(run.result.ExitStatus, 3);
      int high = steps + 1;
      SCOPED_TRACE(std::to_string(g.count) + " items, highlight on " + std::to_string(high));
      for (int i = 1; i <= g.count; ++i) {
        int y = 13 * i + 11;
        for (int py = y - 3; py <= y + 9; ++py) {
          for (int px = g.left + 8; px <= g.right - 8; ++px) {
            uint8_t was = run.before.Index(px, py);
            ASSERT_EQ(run.after.Index(px, py), i == high ? 15 - was : was) << px << "," << py;
          }
        }
      }
      // Nothing else of the screen changed.
      int frameInside = g.left + 5;
      EXPECT_EQ(CountSnap(run.after, frameInside, 15, g.left + 7, 13 * g.count + 23, 15),
                CountSnap(run.before, frameInside, 15, g.left + 7, 13 * g.count + 23, 15));
    }
  }
}

struct MouseCase {
  const char* script;
  int16_t selection;
  uint8_t ch, scan;
  int px = 600, py = 300;  // where the pointer rests when the menu opens
};

TEST(ListMenu, MouseHoverClicksMarginsEdgesTitlesAndTheRightButton) {
  const MouseCase cases[] = {
      {"click left 300 50", 3, 255, 61},
      {"click left 252 99", 7, 255, 61},
      {"click left 439 111", 7, 255, 61},
      {"move 300 63\nkey ENTER", 4, 255, 61},
      // Margins inside the panel do nothing.
      {"click left 248 50\nclick left 443 50\nclick left 300 20\nclick left 300 115\nkey ENTER", 1,
       255, 61},
      // Its edges and beyond count as outside.
      {"click left 244 50", 0, 255, 61},
      {"click left 447 50", 0, 255, 61},
      {"click left 300 14", 0, 255, 61},
      {"click left 300 119", 0, 255, 61},
      {"click left 600 300", 0, 255, 61},
      // A title hands back its key, the menu's own one too.
      {"click left 20 5", 0, 0, 59},
      {"click left 495 11", 0, 0, 62},
      {"click left 300 5", 0, 0, 61},
      {"click left 300 12", 0, 255, 61},
      {"click right", 0, 255, 61},
      {"key 5\nclick right 300 50", 0, 255, 61},
      // The press is taken where the pointer was when it went down.
      {"move 300 50\npress left\nmove 600 300\nrelease left", 3, 255, 61},
      // Hover waits for the first movement: a pointer resting over item 4 takes nothing...
      {"key ENTER", 1, 255, 61, 300, 63},
      {"key DOWN\nkey ENTER", 2, 255, 61, 300, 63},
      // ...until it moves.
      {"move 301 63\nkey ENTER", 4, 255, 61, 300, 63},
      // Keys win while the pointer stays where hover last moved the highlight...
      {"move 300 50\nkey DOWN\nkey ENTER", 4, 255, 61},
      // ...and a pointer moved on within its item pulls the highlight back at the next pass.
      {"move 300 50\nmove 301 50\nkey DOWN\nkey ENTER", 3, 255, 61},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.script);
    ListRun run = RunList(Seven, c.script, true, c.px, c.py);
    ASSERT_EQ(run.result.ExitStatus, 0) << run.result.Error;
    EXPECT_EQ(run.result.StepsLeft, 0u);
    EXPECT_EQ(run.selection, c.selection);
    EXPECT_EQ(run.key.Ch, c.ch);
    EXPECT_EQ(run.key.Scan, c.scan);
    EXPECT_EQ(CountSnap(run.after, 0, 0, 639, 349, 14), 0);
  }
}

TEST(ListMenu, AfterAKeyWithoutMeaningThePointerStaysHiddenUntilAKeyThatHasOne) {
  ListRun moving = RunList(Seven, "move 400 200", true);
  EXPECT_EQ(moving.result.ExitStatus, 3);
  EXPECT_EQ(moving.after.Index(401, 201), 14);

  ListRun waiting = RunList(Seven, "move 400 200\nkey a\nmove 420 220\nclick left 300 50", true);
  EXPECT_EQ(waiting.result.ExitStatus, 3);  // still waiting for a key
  EXPECT_EQ(CountSnap(waiting.after, 0, 0, 639, 349, 14), 0);
  EXPECT_EQ(waiting.highlighted, std::vector<int>{1});

  ListRun resumed = RunList(Seven, "move 400 200\nkey a\nmove 420 220\nkey 6\n", true);
  EXPECT_EQ(resumed.result.ExitStatus, 3);
  EXPECT_EQ(resumed.highlighted, std::vector<int>{6});
  EXPECT_EQ(resumed.after.Index(421, 221), 14);  // shown again, followed to where the mouse is
  EXPECT_EQ(CountSnap(resumed.after, 0, 0, 639, 349, 14),
            CountSnap(resumed.after, 420, 220, 435, 235, 14));
}

}  // namespace
