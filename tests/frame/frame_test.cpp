// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Start-up, the title screen, the wait for a key or click, and the exit.
#include "frame/frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "frame/exit.hpp"
#include "frame/wait.hpp"
#include "hosts/script/script_host.hpp"
#include "menus/menubar.hpp"
#include "platform/ega.hpp"
#include "platform/graphics.hpp"
#include "platform/host.hpp"
#include "platform/keyboard.hpp"
#include "platform/memory.hpp"
#include "pointer/pointer.hpp"
#include "puzzle/board.hpp"
#include "puzzle/play.hpp"
#include "support/game_fixtures.hpp"

namespace {

const char* const ClosingLine = "Tack för att du har spelat MIRAKO version 1.00.\n";
const char* const Refusal = "MIRAKO behöver grafikkort för EGA eller VGA för att kunna köras.\n";

ScriptOptions Options(bool mouse) {
  ScriptOptions o;
  o.NoMouse = !mouse;
  return o;
}

TEST(TitleScreen, DrawnAsTheProgramShowsIt) {
  ScriptResult r = RunScript("snap title.png\n", Options(true));
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  ASSERT_EQ(r.Snaps.size(), 1u);
  const ScriptSnap& s = r.Snaps[0];
  EXPECT_EQ(s.ShownPage, 1);
  // Blue background: index 0 shows the colour of index 1.
  EXPECT_EQ(s.Palette[0], 0x01);
  EXPECT_EQ(s.Pixel(320, 300), EgaRgb(0x01));
  // The thin white frame on the screen's edges.
  for (int x = 0; x < 640; ++x) {
    ASSERT_EQ(s.Index(x, 0), 15);
    ASSERT_EQ(s.Index(x, 349), 15);
    if (x > 0 && x < 639) {
      ASSERT_EQ(s.Index(x, 1), 0);
    }
  }
  for (int y = 0; y < 350; ++y) {
    ASSERT_EQ(s.Index(0, y), 15);
    ASSERT_EQ(s.Index(639, y), 15);
  }
  // Six light-red letters, apart from one another, each within its 90-pixel slot from x 65 and
  // above the version line.
  std::vector<std::pair<int, int>> runs;
  int lowest = -1;
  for (int x = 1; x < 639; ++x) {
    bool ink = false;
    for (int y = 1; y < 349; ++y) {
      if (s.Index(x, y) == 12) ink = true, lowest = std::max(lowest, y);
    }
    if (ink && (runs.empty() || runs.back().second != x - 1)) runs.push_back({x, x});
    if (ink) runs.back().second = x;
  }
  ASSERT_EQ(runs.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_GE(runs[i].first, 65 + 90 * i) << i;
    EXPECT_LT(runs[i].second, 65 + 90 * (i + 1)) << i;
  }
  EXPECT_LT(lowest, 160);
  // "Version 1.00" in white from (255, 160); nothing else is drawn in another colour.
  int white = 0;
  for (int y = 158; y < 200; ++y) {
    for (int x = 250; x < 400; ++x) white += s.Index(x, y) == 15;
  }
  EXPECT_GT(white, 30);
  for (int y = 1; y < 349; ++y) {
    for (int x = 1; x < 639; ++x) {
      uint8_t c = s.Index(x, y);
      ASSERT_TRUE(c == 0 || c == 12 || (c == 15 && y >= 160)) << x << "," << y;
    }
  }
}

// The title ends, leaving page 1 active, visible, cleared and in the default palette, with the
// start-up state in place for the menus.
TEST(TitleScreen, EnterEndsItIntoTheMenus) {
  ScriptResult r = RunScript("key ENTER\nsnap menu.png\n", Options(false));
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  ASSERT_EQ(r.Snaps.size(), 1u);
  EXPECT_EQ(r.Snaps[0].ShownPage, 1);
  EXPECT_EQ(r.Snaps[0].Palette[0], 0x00);
  EXPECT_EQ(GetActivePage(), 1);
  for (int y = 14; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(r.Snaps[0].Index(x, y), 0) << x << "," << y;
  }
  EXPECT_NE(MenuBar.MenuBarSave, nullptr);
  EXPECT_EQ(MenuBar.MenuBarSaveSize, ImageSize(0, 0, 639, 13));
  EXPECT_TRUE(Game.BoardEmpty);
  EXPECT_FALSE(Game.PictureLoaded);
  EXPECT_EQ(Game.PieceCount, 0);
  EXPECT_FALSE(Mouse.MousePresent);
  EXPECT_EQ(r.Output, "");
}

bool g_keyLeft = false;

// What ends the wait, and which script step it was: the steps after it are left over.
TEST(WaitKeyOrClick, EndsOnOneKeyOrOneReleasedClick) {
  struct Case {
    bool mouse;
    const char* script;
    int status;
    size_t stepsLeft;
  } cases[] = {
      {false, "key ENTER\nkey ENTER\n", 0, 1},
      {false, "key RIGHT\n", 0, 0},
      {true, "key F1\n", 0, 0},
      {true, "key A\nkey ENTER\n", 0, 1},
      {true, "press left\nrelease left\nkey ENTER\n", 0, 1},
      {true, "press right\nrelease right\nkey ENTER\n", 0, 1},
      {true, "press left\n", 3, 0},                // held: not yet
      {false, "click left\nclick right\n", 3, 0},  // no mouse: clicks do nothing
      {false, "click left\nkey ENTER\nkey ENTER\n", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    g_keyLeft = true;
    ScriptResult r = RunScriptEntry(
        [] {
          EnterGraphics();
          InitMouse();
          WaitKeyOrClick();
          // An extended key's scan code must not be left for the next reader.
          g_keyLeft = !KeyboardEmpty();
        },
        c.script, Options(c.mouse));
    EXPECT_EQ(r.ExitStatus, c.status) << r.Error;
    EXPECT_EQ(r.StepsLeft, c.stepsLeft);
    if (c.status == 0) {
      EXPECT_FALSE(g_keyLeft);
    }
  }
}

TEST(TitleScreen, ArrowOrClickEndsItToo) {
  for (const char* script : {"key DOWN\nsnap a.png\n", "click left\nsnap a.png\n"}) {
    SCOPED_TRACE(script);
    ScriptResult r = RunScript(script, Options(true));
    ASSERT_EQ(r.ExitStatus, 3) << r.Error;
    ASSERT_EQ(r.Snaps.size(), 1u);
    EXPECT_EQ(r.Snaps[0].Palette[0], 0x00);  // the title is gone
  }
}

TEST(Exit, ClosingLineAndCodeZero) {
  ScriptResult r = RunScriptEntry(
      [] {
        EnterGraphics();
        ExitProgram();
      },
      "", Options(false));
  EXPECT_EQ(r.ExitStatus, 0) << r.Error;
  EXPECT_EQ(r.HaltCode, 0);
  EXPECT_EQ(r.Output, ClosingLine);
}

// Closing the window ends the program through the orderly exit, wherever it waits.
TEST(Exit, ClosingTheWindowEndsThroughExitProgram) {
  SetScriptIdleHook([] { HostRequestQuit(); });
  ScriptResult r = RunScript("move 10 10\n", Options(true));
  SetScriptIdleHook(nullptr);
  EXPECT_EQ(r.ExitStatus, 0) << r.Error;
  EXPECT_EQ(r.HaltCode, 0);
  EXPECT_EQ(r.Output, ClosingLine);
}

TEST(Startup, NoDisplayIsRefused) {
  ScriptOptions o = Options(true);
  o.NoDisplay = true;
  ScriptResult r = RunScript("key ENTER\n", o);
  EXPECT_EQ(r.ExitStatus, 0) << r.Error;
  EXPECT_EQ(r.HaltCode, 0);
  EXPECT_EQ(r.Output, Refusal);
  EXPECT_EQ(r.StepsLeft, 1u);
}

// One process runs game after game: everything start-up allocates is given back by the reset.
TEST(Startup, ResetGivesBackWhatAGameHeld) {
  ResetAllState();
  size_t base = MemInUse();
  ScriptResult r = RunScript("key ENTER\n", Options(true));
  ASSERT_EQ(r.ExitStatus, 3);
  EXPECT_GT(MemInUse(), base);
  ResetAllState();
  EXPECT_EQ(MemInUse(), base);
}

}  // namespace
