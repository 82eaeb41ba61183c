// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "support/game_fixtures.hpp"

#include <utility>
#include <vector>

#include "platform/ega.hpp"
#include "platform/graphics.hpp"
#include "puzzle/board.hpp"
#include "puzzle/cutting.hpp"

// Builds puzzle boards for tests, checks them in EGA memory and writes the keys that solve them. A
// picture goes to page 0 as one bit per plane, with the map mask choosing the plane and put back
// at the end. After the grid is set and NewGame has run, the checks compare page 1 cell by cell
// with the source picture. The script writer plans its swaps on a copy of the slot numbers, so the
// game state stays as it was.
void DrawPicturePage(int page, const PictureIndices& indices) {
  uint8_t saved = Ega.MapMask;
  for (int plane = 0; plane < 4; ++plane) {
    // The low byte picks sequencer register 2, the map mask, and the high byte is its value: plane
    // 2 sends 0x0402.
    PortOutWord(0x3C4, static_cast<uint16_t>((1u << plane) << 8 | 2));
    for (int y = 0; y < EgaHeight; ++y) {
      for (int xb = 0; xb < EgaBytesPerLine; ++xb) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          uint8_t c = indices[static_cast<size_t>(y) * EgaWidth + xb * 8 + bit];
          // The leftmost of the eight pixels is the top bit of the byte.
          if (c >> plane & 1) byte |= static_cast<uint8_t>(0x80 >> bit);
        }
        EgaWriteByte(EgaPageOffset[page & 1] + static_cast<uint32_t>(y) * EgaBytesPerLine + xb,
                     byte);
      }
    }
  }
  PortOutWord(0x3C4, static_cast<uint16_t>(saved << 8 | 2));
}

void EnterGraphics() {
  RegisterBGIdriver(EgaVgaDriverProc);
  RegisterBGIfont(TriplexFontProc);
  RegisterBGIfont(SmallFontProc);
  int16_t driver = EGA, mode = EGAHi;
  InitGraph(driver, mode, "");
}

void BuildLevel(int level, const PictureIndices& picture) {
  DrawPicturePage(0, picture);
  Game.GridCols = Levels[level].Cols;
  Game.GridRows = Levels[level].Rows;
  NewGame();
}

bool CellShows(int page, int col, int row, const PictureIndices& picture, int number, int inset) {
  int w = Game.CellWidth, h = Game.CellHeight;
  // Numbers start at 1 and run row by row: with 8 columns, number 10 comes from column 1, row 1.
  int hc = (number - 1) % Game.GridCols, hr = (number - 1) / Game.GridCols;
  for (int y = inset; y < h - inset; ++y) {
    for (int x = inset; x < w - inset; ++x) {
      uint8_t want = picture[static_cast<size_t>(hr * h + y) * EgaWidth + hc * w + x];
      if (EgaPixel(page, col * w + x, row * h + y) != want) return false;
    }
  }
  return true;
}

bool BoardShowsItsNumbers(const PictureIndices& picture) {
  for (int row = 0; row < Game.GridRows; ++row) {
    for (int col = 0; col < Game.GridCols; ++col) {
      bool cursor = col == Game.CursorCol && row == Game.CursorRow;
      if (!CellShows(1, col, row, picture, Game.Board[SlotOf(col, row)].Number, cursor ? 3 : 0)) {
        return false;
      }
    }
  }
  return true;
}

namespace {
// Keys that take the cursor from (c0, r0) to (c1, r1) the short way, wrap included.
void Walk(std::string& out, int& c, int& r, int c1, int r1) {
  auto steps = [](int from, int to, int n, const char* plus, const char* minus, std::string& o) {
    // The added n makes a negative remainder positive: from column 6 to 1 of 8 is -5, so 3 steps
    // forward against 5 back. A tie goes forward.
    int fwd = ((to - from) % n + n) % n, back = n - fwd;
    if (fwd == 0) return;
    if (fwd <= back) {
      o += std::string("key ") + plus + " " + std::to_string(fwd) + "\n";
    } else {
      o += std::string("key ") + minus + " " + std::to_string(back) + "\n";
    }
  };
  steps(c, c1, Game.GridCols, "RIGHT", "LEFT", out);
  steps(r, r1, Game.GridRows, "DOWN", "UP", out);
  // The caller's position follows the keys, so the next walk starts where this one ends.
  c = c1;
  r = r1;
}
}  // namespace

std::string SolveByKeysScript() {
  // Slots count from 1, so entry 0 is unused.
  std::vector<int> number(Game.PieceCount + 1);
  for (int s = 1; s <= Game.PieceCount; ++s) number[s] = Game.Board[s].Number;
  std::string out;
  int c = Game.CursorCol, r = Game.CursorRow;
  for (int s = 1; s <= Game.PieceCount; ++s) {
    if (number[s] == s) continue;
    int at = s;
    // Slots before s are already home, so the piece can only be further on.
    for (int t = s + 1; t <= Game.PieceCount; ++t) {
      if (number[t] == s) at = t;
    }
    Walk(out, c, r, (s - 1) % Game.GridCols, (s - 1) / Game.GridCols);
    out += "key ENTER\n";
    Walk(out, c, r, (at - 1) % Game.GridCols, (at - 1) / Game.GridCols);
    out += "key ENTER\n";
    // Repeats on the copy the swap that the two ENTER keys ask for. Piece s is now home, and the
    // piece it displaced waits in slot at for its own turn.
    std::swap(number[s], number[at]);
  }
  return out;
}
