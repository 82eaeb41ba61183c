// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Kernel text: the 8 x 8 bitmap font (font 0, each dot size x size pixels) and the stroked
// faces TRIP (font 1) and LITT (font 2), placed by their top-left corner.
#include <cmath>

#include "platform/fonts/fonts.hpp"
#include "platform/graphics.hpp"
#include "platform/graphics_internal.hpp"

namespace {

// Pixels per font unit of a stroked face at size 1. Chosen so that the program's texts stand
// where their Parts put them: the title's "MIRAKO" at size 14, 90 pixels a letter; "M I R A K O"
// at size 6 inside the about panel's frame; LITT's "Version " at size 6 just filling the 76
// pixels before "1.00".
constexpr double kTriplexScale = 0.255;
constexpr double kSmallScale = 0.1;

const StrokeFont* Face() {
  switch (Graph.Font) {
    case TriplexFont:
      return &TriplexStroke;
    case SmallFont:
      return &SmallStroke;
    default:
      return nullptr;
  }
}

int Size() { return Graph.CharSize < 1 ? 1 : Graph.CharSize; }

double Scale() {
  // Size 0 is the user-defined size in BGI; here it draws as size 4, the faces' native size.
  int size = Graph.CharSize < 1 ? 4 : Graph.CharSize;
  return size * (Graph.Font == TriplexFont ? kTriplexScale : kSmallScale);
}

// Width in font units of a stroked text.
int StrokeUnits(const StrokeFont& f, std::string_view text) {
  int units = 0;
  for (unsigned char ch : text) units += f.Glyphs[ch].Right - f.Glyphs[ch].Left;
  return units;
}

void DrawBitmap(int x, int y, std::string_view text) {
  GfxClip c = GfxClipRect();
  int n = Size();
  for (unsigned char ch : text) {
    for (int r = 0; r < 8; ++r) {
      uint8_t bits = Font8x8[ch][r];
      for (int k = 0; k < 8; ++k) {
        if (!(bits & (0x80 >> k))) continue;
        if (n == 1)
          GfxPlotClipped(x + k, y + r, Graph.Colour, c);
        else
          GfxFillRect(x + k * n, y + r * n, x + k * n + n - 1, y + r * n + n - 1, Graph.Colour, c);
      }
    }
    x += 8 * n;
  }
}

void DrawStroked(const StrokeFont& f, int x, int y, std::string_view text) {
  GfxClip c = GfxClipRect();
  double s = Scale();
  int pen = 0;  // font units from the text's left edge to the current glyph's left bound
  for (unsigned char ch : text) {
    const StrokeGlyph& g = f.Glyphs[ch];
    auto px = [&](int gx) { return x + int(std::lround((pen + gx - g.Left) * s)); };
    auto py = [&](int gy) { return y + int(std::lround((gy - f.Top) * s)); };
    bool down = false;
    int lx = 0, ly = 0;
    for (int i = 0; i < g.Count; ++i) {
      int gx = f.Points[2 * (g.First + i)], gy = f.Points[2 * (g.First + i) + 1];
      if (gx == StrokePenUp) {
        down = false;
        continue;
      }
      int nx = px(gx), ny = py(gy);
      if (down) GfxLine(lx, ly, nx, ny, Graph.Colour, c);
      lx = nx, ly = ny, down = true;
    }
    pen += g.Right - g.Left;
  }
}

}  // namespace

void SetTextStyle(uint16_t font, uint16_t direction, uint16_t size) {
  Graph.Font = font <= SmallFont ? font : DefaultFont;
  Graph.Direction = direction;
  Graph.CharSize = size;
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
  int ax = Graph.ViewX1 + x, ay = Graph.ViewY1 + y;
  if (const StrokeFont* f = Face())
    DrawStroked(*f, ax, ay, text);
  else
    DrawBitmap(ax, ay, text);
  GfxCommit();
}

void MoveTo(int16_t x, int16_t y) { Graph.CurX = x, Graph.CurY = y; }

void OutText(std::string_view text) {
  OutTextXY(Graph.CurX, Graph.CurY, text);
  Graph.CurX = static_cast<int16_t>(Graph.CurX + TextWidth(text));
}

int16_t TextWidth(std::string_view text) {
  if (const StrokeFont* f = Face())
    return static_cast<int16_t>(std::lround(StrokeUnits(*f, text) * Scale()));
  return static_cast<int16_t>(8 * Size() * text.size());
}

int16_t TextHeight(std::string_view) {
  if (const StrokeFont* f = Face())
    return static_cast<int16_t>(std::lround((f->Bottom - f->Top) * Scale()));
  return static_cast<int16_t>(8 * Size());
}
