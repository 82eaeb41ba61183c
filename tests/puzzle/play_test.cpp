// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The play loop end to end through the script runner.
#include "puzzle/play.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frame/frame.hpp"
#include "hosts/script/script_host.hpp"
#include "platform/ega.hpp"
#include "platform/graphics.hpp"
#include "platform/mouse_driver.hpp"
#include "pointer/pointer.hpp"
#include "puzzle/board.hpp"
#include "puzzle/cutting.hpp"
#include "support/game_fixtures.hpp"

namespace {

const PictureIndices& Picture() {
  static const PictureIndices p = ColourfulPicture();
  return p;
}

struct PlayRun {
  int level = 0;
  bool mouse = false;
  bool solved = false;  // put every piece home before play starts
  void (*before)() = nullptr;
};

// The board as the play loop leaves it; Numbers by slot.
std::vector<int> Numbers() {
  std::vector<int> n(Game.PieceCount + 1);
  for (int s = 1; s <= Game.PieceCount; ++s) n[s] = Game.Board[s].Number;
  return n;
}

ScriptResult RunPlay(const PlayRun& run, const std::string& script) {
  ScriptOptions opt;
  opt.NoMouse = !run.mouse;
  return RunScriptEntry(
      [run] {
        EnterGraphics();
        InitMouse();
        BuildLevel(run.level, Picture());
        Game.PictureLoaded = true;
        if (run.solved) {
          // Sort the slots home and redraw, as a finished puzzle would look.
          for (int s = 1; s <= Game.PieceCount; ++s) {
            while (Game.Board[s].Number != s) {
              std::swap(Game.Board[s], Game.Board[Game.Board[s].Number]);
            }
          }
          DrawBoard();
          DrawCursorFrame(0, 0);
        }
        if (run.before) run.before();
        PlayLoop();
      },
      script, opt);
}

bool FrameAt(int page, int col, int row) {
  int w = Game.CellWidth, h = Game.CellHeight, x0 = col * w, y0 = row * h;
  for (int i = 0; i < 3; ++i) {
    for (int x = 0; x < w; ++x) {
      if (EgaPixel(page, x0 + x, y0 + i) != 14 || EgaPixel(page, x0 + x, y0 + h - 1 - i) != 14) {
        return false;
      }
    }
    for (int y = 0; y < h; ++y) {
      if (EgaPixel(page, x0 + i, y0 + y) != 14 || EgaPixel(page, x0 + w - 1 - i, y0 + y) != 14) {
        return false;
      }
    }
  }
  return true;
}

// Every cell but the cursor's shows exactly its piece: no frame left behind anywhere.
void ExpectOnlyCursorFramed() {
  EXPECT_TRUE(BoardShowsItsNumbers(Picture()));
  EXPECT_TRUE(FrameAt(1, Game.CursorCol, Game.CursorRow));
}

// Each movement key at each corner of the 8 x 5 grid, each coordinate wrapping by itself.
TEST(PlayKeys, MovesAndWrapsFromEachCorner) {
  struct Corner {
    const char* reach;  // keys from (0, 0)
    int col, row;
  } corners[] = {{"", 0, 0}, {"key LEFT\n", 7, 0}, {"key UP\n", 0, 4}, {"key HOME\n", 7, 4}};
  struct Move {
    const char* key;
    int dc, dr;
  } moves[] = {{"HOME", -1, -1}, {"UP", 0, -1},  {"PGUP", 1, -1}, {"LEFT", -1, 0}, {"RIGHT", 1, 0},
               {"END", -1, 1},   {"DOWN", 0, 1}, {"PGDN", 1, 1},  {"F1", 0, 0}};
  for (const Corner& c : corners) {
    for (const Move& m : moves) {
      SCOPED_TRACE(std::string(m.key) + " at " + std::to_string(c.col) + "," +
                   std::to_string(c.row));
      ScriptResult r = RunPlay({}, std::string(c.reach) + "key " + m.key + "\n");
      ASSERT_EQ(r.ExitStatus, 3) << r.Error;
      EXPECT_EQ(Game.CursorCol, (c.col + m.dc + 8) % 8);
      EXPECT_EQ(Game.CursorRow, (c.row + m.dr + 5) % 5);
      ExpectOnlyCursorFramed();
    }
  }
}

TEST(PlayKeys, DiagonalWrapsNamedCases) {
  struct Case {
    const char* script;
    int col, row;
  } cases[] = {{"key HOME\n", 7, 4},
               {"key LEFT\nkey PGUP\n", 0, 4},
               {"key UP\nkey END\n", 7, 0},
               {"key HOME\nkey PGDN\n", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_EQ(RunPlay({}, c.script).ExitStatus, 3);
    EXPECT_EQ(Game.CursorCol, c.col);
    EXPECT_EQ(Game.CursorRow, c.row);
  }
}

TEST(PlaySelect, SecondSelectionSwapsTheTwoPieces) {
  ASSERT_EQ(RunPlay({}, "").ExitStatus, 3);
  std::vector<int> before = Numbers();

  // With one cell selected, moving on leaves its mark and the cursor frame.
  ASSERT_EQ(RunPlay({}, "key ENTER\nkey RIGHT\nkey DOWN\n").ExitStatus, 3);
  EXPECT_EQ(Play.SelectCount, 1);
  EXPECT_EQ(Play.FirstCol, 0);
  EXPECT_EQ(Play.FirstRow, 0);
  EXPECT_TRUE(FrameAt(1, 0, 0));
  EXPECT_TRUE(FrameAt(1, 1, 1));

  ASSERT_EQ(RunPlay({}, "key ENTER\nkey RIGHT\nkey DOWN\nkey ENTER\n").ExitStatus, 3);
  std::vector<int> after = Numbers();
  std::swap(before[1], before[10]);
  EXPECT_EQ(after, before);
  EXPECT_EQ(Play.SelectCount, 0);
  EXPECT_EQ(Play.FirstCol, -1);
  EXPECT_EQ(Play.FirstRow, -1);
  ExpectOnlyCursorFramed();
  EXPECT_EQ(Game.CursorCol, 1);
  EXPECT_EQ(Game.CursorRow, 1);
}

TEST(PlaySelect, SameCellTwiceChangesNothingButRunsTheSolvedTest) {
  ASSERT_EQ(RunPlay({}, "").ExitStatus, 3);
  std::vector<int> before = Numbers();
  ScriptResult r = RunPlay({}, "key RIGHT\nkey ENTER\nkey ENTER\n");
  ASSERT_EQ(r.ExitStatus, 3);
  EXPECT_EQ(Numbers(), before);
  EXPECT_EQ(Play.SelectCount, 0);
  ExpectOnlyCursorFramed();
  EXPECT_EQ(r.Tones, "");  // the shuffled board is not solved

  // On a solved board the same swap plays the fanfare, and again for each such swap.
  PlayRun solved;
  solved.solved = true;
  r = RunPlay(solved, "key ENTER\nkey ENTER\nkey ENTER\nkey ENTER\n");
  ASSERT_EQ(r.ExitStatus, 3);
  std::istringstream tones(r.Tones);
  int lines = 0;
  for (std::string l; std::getline(tones, l);) ++lines;
  EXPECT_EQ(lines, 2 * 60);
}

TEST(PlaySelect, SelectionSurvivesTheWholePictureView) {
  ASSERT_EQ(RunPlay({}, "").ExitStatus, 3);
  std::vector<int> before = Numbers();
  // The arrow that ends the view is consumed whole: it does not move the cursor.
  ScriptResult r = RunPlay({},
                           "key ENTER\nkey TAB\nsnap view.png\nkey RIGHT\nsnap back.png\n"
                           "key DOWN\nkey ENTER\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  ASSERT_EQ(r.Snaps.size(), 2u);
  EXPECT_EQ(r.Snaps[0].ShownPage, 0);
  EXPECT_EQ(r.Snaps[0].Indices, Picture());
  EXPECT_EQ(r.Snaps[1].ShownPage, 1);
  std::swap(before[1], before[9]);
  EXPECT_EQ(Numbers(), before);
  EXPECT_EQ(Game.CursorCol, 0);
  EXPECT_EQ(Game.CursorRow, 1);
}

TEST(PlaySelect, SelectionSurvivesAMenuWithoutNewBoard) {
  ASSERT_EQ(RunPlay({}, "").ExitStatus, 3);
  std::vector<int> before = Numbers();
  ScriptResult r = RunPlay({}, "key ENTER\nkey ESC\nkey ESC\nkey RIGHT\nkey ENTER\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  std::swap(before[1], before[2]);
  EXPECT_EQ(Numbers(), before);
  EXPECT_EQ(Graph.LineThickness, ThickWidth);
  EXPECT_EQ(GetColor(), 14);
  ExpectOnlyCursorFramed();

  // The right button opens the menu just as ESC does.
  PlayRun run;
  run.mouse = true;
  r = RunPlay(run, "key ENTER\nclick right\nkey ESC\nkey RIGHT\nkey ENTER\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_EQ(Numbers(), before);
  EXPECT_EQ(Graph.LineThickness, ThickWidth);
  ExpectOnlyCursorFramed();

  // A new level chosen from the menu drops the selection: the next ENTER is a first one.
  r = RunPlay({}, "key ENTER\nkey ESC\nkey F3\ntype 2\nkey ENTER\nkey RIGHT\nkey ENTER\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_EQ(Game.PieceCount, 70);
  EXPECT_EQ(Play.SelectCount, 1);
  EXPECT_EQ(Play.FirstCol, 1);
  EXPECT_EQ(Play.FirstRow, 0);
}

// Enter by key, complete by click, and the reverse.
TEST(PlayMouse, KeyAndClickSelectionsCombine) {
  PlayRun run;
  run.mouse = true;
  ASSERT_EQ(RunPlay(run, "").ExitStatus, 3);
  std::vector<int> before = Numbers();
  // Cell (2, 1) of level 1 spans x 160-239, y 70-139.
  ScriptResult r = RunPlay(run, "key ENTER\nmove 200 100\nclick left\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  std::vector<int> want = before;
  std::swap(want[1], want[11]);
  EXPECT_EQ(Numbers(), want);
  ExpectOnlyCursorFramed();

  r = RunPlay(run, "click left 200 100\nkey LEFT\nkey ENTER\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  want = before;
  std::swap(want[10], want[11]);
  EXPECT_EQ(Numbers(), want);
  EXPECT_EQ(Game.CursorCol, 1);
  EXPECT_EQ(Game.CursorRow, 1);
}

// The mouse enters cell (1, 0) with the left button already down: the click is handled before
// the cursor follows, so it selects the cell the cursor was on, (0, 0).
TEST(PlayMouse, ClickInThePassThatEntersACellSelectsTheOldCursorCell) {
  PlayRun run;
  run.mouse = true;
  ASSERT_EQ(RunPlay(run, "").ExitStatus, 3);
  std::vector<int> before = Numbers();
  run.before = [] {
    MouseDriverMotion(100, 10);
    MouseDriverButtons(1);
  };
  ScriptResult r = RunPlay(run, "release left\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_EQ(Play.SelectCount, 1);
  EXPECT_EQ(Play.FirstCol, 0);
  EXPECT_EQ(Play.FirstRow, 0);
  EXPECT_EQ(Game.CursorCol, 1);
  EXPECT_TRUE(FrameAt(1, 0, 0));
  EXPECT_TRUE(FrameAt(1, 1, 0));

  r = RunPlay(run, "release left\nclick left\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  std::swap(before[1], before[2]);
  EXPECT_EQ(Numbers(), before);
}

// Keys put the mouse on the cursor cell, so the next mouse pass leaves the cursor alone; a
// moved mouse takes the cursor to its cell.
TEST(PlayMouse, PointerFollowsKeysAndCursorFollowsPointer) {
  PlayRun run;
  run.mouse = true;
  ASSERT_EQ(RunPlay(run, "key PGDN\nkey PGDN\n").ExitStatus, 3);
  EXPECT_EQ(Game.CursorCol, 2);
  EXPECT_EQ(Game.CursorRow, 2);
  EXPECT_EQ(MouseDriverX(), 160);
  EXPECT_EQ(MouseDriverY(), 140);

  ASSERT_EQ(RunPlay(run, "key PGDN\nmove 600 300\n").ExitStatus, 3);
  EXPECT_EQ(Game.CursorCol, 7);
  EXPECT_EQ(Game.CursorRow, 4);
  ExpectOnlyCursorFramed();
}

// At 800 pieces the bottom row starts at y 336, below the mouse's range (0 to 334). The keys take
// the cursor there; the pointer held at the range's edge must not pull it back, and the row's
// pieces are selectable by key and by click. Moving the mouse takes over again.
TEST(PlayMouse, BottomRowOfTheLargestLevelIsReachable) {
  PlayRun run;
  run.level = 3;
  run.mouse = true;
  ASSERT_EQ(RunPlay(run, "").ExitStatus, 3);
  std::vector<int> before = Numbers();

  ScriptResult r = RunPlay(run, "key UP\nkey RIGHT\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_EQ(Game.CursorCol, 1);
  EXPECT_EQ(Game.CursorRow, 24);
  EXPECT_EQ(MouseDriverY(), 334);
  ExpectOnlyCursorFramed();

  // ENTER on (1, 24), a click completes it there: the same cell twice.
  r = RunPlay(run, "key UP\nkey RIGHT\nkey ENTER\nclick left\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_EQ(Game.CursorRow, 24);
  EXPECT_EQ(Play.SelectCount, 0);
  EXPECT_EQ(Numbers(), before);

  // A click selects (1, 24), the keys go up one row, ENTER swaps the two.
  r = RunPlay(run, "key UP\nkey RIGHT\nclick left\nkey UP\nkey ENTER\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  std::vector<int> want = before;
  std::swap(want[SlotOf(1, 24)], want[SlotOf(1, 23)]);
  EXPECT_EQ(Numbers(), want);
  EXPECT_EQ(Game.CursorRow, 23);

  // A real move hands the cursor back to the mouse.
  r = RunPlay(run, "key UP\nmove 100 200\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_EQ(Game.CursorCol, 5);
  EXPECT_EQ(Game.CursorRow, 14);
  ExpectOnlyCursorFramed();
}

// Solve the board by reading it and swapping every piece home with the keys: the last swap
// plays three runs of ten rising 50 ms tones.
TEST(PlaySolve, SolvedBoardPlaysTheFanfare) {
  ASSERT_EQ(RunPlay({}, "").ExitStatus, 3);
  std::string script = SolveByKeysScript();
  ScriptResult r = RunPlay({}, script);
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  for (int s = 1; s <= Game.PieceCount; ++s) ASSERT_EQ(Game.Board[s].Number, s);
  ExpectOnlyCursorFramed();

  std::istringstream in(r.Tones);
  std::vector<std::pair<long, long>> log;
  long ms, hz;
  while (in >> ms >> hz) log.push_back({ms, hz});
  ASSERT_EQ(log.size(), 60u);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(log[2 * i].second, 500 * (i % 10 + 1));
    EXPECT_EQ(log[2 * i + 1].second, 0);
    EXPECT_EQ(log[2 * i + 1].first - log[2 * i].first, 50);
    if (i > 0) {
      EXPECT_EQ(log[2 * i].first, log[2 * i - 1].first);
    }
  }
}

TEST(PlaySolve, FanfareWithAMouseToo) {
  PlayRun run;
  run.mouse = true;
  run.solved = true;
  ScriptResult r = RunPlay(run, "click left 300 200\nclick left\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  std::istringstream in(r.Tones);
  int lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  EXPECT_EQ(lines, 60);
}

// The host is told when the board becomes solved and when it no longer is: a swap away, a new
// level; a swap of a cell with itself on the finished board or a menu closed unused leave it.
TEST(PlaySolve, HostHearsSolvedUntilTheNextSwapOrLevel) {
  auto states = [](const ScriptResult& r) {
    std::istringstream in(r.Solved);
    std::vector<int> s;
    long ms;
    int v;
    while (in >> ms >> v) s.push_back(v);
    return s;
  };
  PlayRun run;
  run.solved = true;
  const std::string away = "key ENTER\nkey RIGHT\nkey ENTER\n";  // (0, 0) and (1, 0) swap
  const std::string back = "key ENTER\nkey LEFT\nkey ENTER\n";
  ScriptResult r = RunPlay(run, away + back + "key ENTER\nkey ENTER\nkey ESC\nkey ESC\n" + away);
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_EQ(states(r), (std::vector<int>{1, 0}));
  EXPECT_EQ(TonesPlayed(r.Tones).size(), 60u);  // the fanfare twice, the note once

  r = RunPlay(run, "key ENTER\nkey ENTER\nkey ESC\nkey F3\ntype 2\nkey ENTER\n");
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_EQ(states(r), (std::vector<int>{1, 0}));
  EXPECT_EQ(Game.PieceCount, 70);
}

}  // namespace
