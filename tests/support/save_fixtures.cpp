// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "support/save_fixtures.hpp"

#include <algorithm>
#include <utility>

#include "platform/graphics.hpp"
#include "puzzle/board.hpp"
#include "support/game_fixtures.hpp"
#include "support/support.hpp"

// Supplies script text that drives whole games and checks what the runs leave behind. Every
// fragment ends in a newline, so fragments can be joined into longer scripts. The click solver
// reads the board at the time of the call and plans on a copy, so call it while the board to be
// solved is the one in Game. The message check draws the expected box on page 0 and compares it
// with a snap.
const char* const SaveFromPlay = "key ESC\nkey F3\ntype 6\nkey ENTER\n";
const char* const LoadFromPlay = "key ESC\nkey F3\ntype 5\nkey ENTER\n";
const char* const QuitFromMenu = "key F3\ntype 7\nkey ENTER\n";

std::string TitleToLevel(int level) {
  return "key ENTER\nkey F2\nkey ENTER\nkey F3\ntype " + std::to_string(level) + "\nkey ENTER\n";
}

bool MessageShown(const ScriptSnap& snap, std::string_view line1, std::string_view line2) {
  int w = 8 * static_cast<int>(std::max(line1.size(), line2.size()));
  // Centres the box: 20 characters give w = 160, x1 = 225 and x2 = 413, which leaves 225 pixels on
  // the left and 226 on the right.
  int x1 = (611 - w) / 2, x2 = x1 + w + 28;
  EnterGraphics();
  SetActivePage(0);
  SetFillStyle(SolidFill, 15);
  Bar(static_cast<int16_t>(x1), 150, static_cast<int16_t>(x2), 195);
  SetColor(0);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Rectangle(static_cast<int16_t>(x1 + 5), 155, static_cast<int16_t>(x2 - 5), 190);
  // Only the frame is thick; the line style goes back to normal after it.
  SetLineStyle(SolidLn, 0, NormWidth);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(static_cast<int16_t>(x1 + 15), 163, line1);
  OutTextXY(static_cast<int16_t>(x1 + 15), 176, line2);
  for (int y = 150; y <= 195; ++y)
    for (int x = x1; x <= x2; ++x)
      if (snap.Index(x, y) != PagePixel(0, x, y)) return false;
  return true;
}

// The pointer leads into result.Snaps, so result must outlive it. The first snap of that name
// wins, and null means there is none.
const ScriptSnap* SnapNamed(const ScriptResult& result, const std::string& file) {
  for (const ScriptSnap& s : result.Snaps)
    if (s.File == file) return &s;
  return nullptr;
}

bool SameIndices(const ScriptSnap& a, const ScriptSnap& b) { return a.Indices == b.Indices; }

std::vector<int16_t> BoardNumbers() {
  std::vector<int16_t> n;
  for (int s = 1; s <= Game.PieceCount; ++s) n.push_back(Game.Board[s].Number);
  return n;
}

std::string SolveByClicksScript() {
  std::vector<int> number(Game.PieceCount + 1);
  for (int s = 1; s <= Game.PieceCount; ++s) number[s] = Game.Board[s].Number;
  auto click = [](int slot) {
    int col = (slot - 1) % Game.GridCols, row = (slot - 1) / Game.GridCols;
    // Aims at the middle of the cell: with 8 columns and cells of 80 x 70, slot 10 is clicked at
    // 120, 105.
    return "click left " + std::to_string(col * Game.CellWidth + Game.CellWidth / 2) + " " +
           std::to_string(row * Game.CellHeight + Game.CellHeight / 2) + "\n";
  };
  std::string out;
  for (int s = 1; s <= Game.PieceCount; ++s) {
    if (number[s] == s) continue;
    int at = s;
    for (int t = s + 1; t <= Game.PieceCount; ++t)
      if (number[t] == s) at = t;
    // The first click takes the slot to fill, the second the piece that belongs there; the copy
    // then follows the swap.
    out += click(s) + click(at);
    std::swap(number[s], number[at]);
  }
  return out;
}

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (;;) {
    size_t end = text.find("\r\n", pos);
    // Text after the last CR LF counts as a line even when empty, so a text ending in CR LF gives
    // an empty last entry and an empty text gives one empty line.
    lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) return lines;
    pos = end + 2;
  }
}

std::vector<std::string> SaveFileLines() { return SplitCrLf(ReadFileBytes("MIRAKO.SAV")); }
