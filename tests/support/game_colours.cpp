// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "support/game_colours.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/ega.hpp"

namespace {

// Measures how well certain fixed colour numbers stand out once a 16-entry palette turns them into
// real colours. Palette values become sRGB channels, which feed either a luminance and contrast
// ratio or a straight-line distance. One measurement weighs the palette against how often each
// index occurs in a picture; the other follows the outline of each board cell and finds the worst
// one. Both count a colour as too close to colour 14 when it lies within one EGA step of it.
struct Srgb {
  double R, G, B;  // 0-1
};

Srgb SrgbOf(uint8_t value) {
  uint32_t rgb = EgaRgb(value);
  return {(rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

double Luminance(uint8_t value) {
  // Undoes the sRGB curve, straight near black and a power above that, because the weights below
  // hold for linear light only.
  auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  Srgb c = SrgbOf(value);
  return 0.2126 * lin(c.R) + 0.7152 * lin(c.G) + 0.0722 * lin(c.B);
}

double Contrast(uint8_t a, uint8_t b) {
  double la = Luminance(a), lb = Luminance(b);
  // The lighter colour goes on top, so the order of a and b does not matter: 1 for equal colours,
  // 21 for black and white.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double Distance(uint8_t a, uint8_t b) {
  Srgb p = SrgbOf(a), q = SrgbOf(b);
  return std::sqrt((p.R - q.R) * (p.R - q.R) + (p.G - q.G) * (p.G - q.G) +
                   (p.B - q.B) * (p.B - q.B));
}

}  // namespace

GameColours MeasureGameColours(const PictureIndices& indices, const uint8_t palette[16]) {
  GameColours g;
  g.DarkestFirst = true;
  for (int i = 0; i < 16; ++i) {
    g.DarkestFirst = g.DarkestFirst && Luminance(palette[0]) <= Luminance(palette[i]) &&
                     Luminance(palette[i]) <= Luminance(palette[15]);
  }
  g.MenuContrast = Contrast(palette[0], palette[15]);
  g.PointerContrast = Contrast(palette[8], palette[14]);

  size_t count[16] = {};
  for (uint8_t i : indices) ++count[i & 15];
  // One step in a single channel is exactly 1/3; the tiny margin keeps rounding from shutting it
  // out.
  const double oneStep = 1.0 / 3 + 1e-9;
  size_t near = 0;
  for (int i = 0; i < 16; ++i)
    if (Distance(palette[i], palette[14]) <= oneStep) near += count[i];
  g.FrameShare = static_cast<double>(near) / static_cast<double>(indices.size());

  int order[16];
  std::iota(order, order + 16, 0);
  std::stable_sort(order, order + 16, [&](int a, int b) { return count[a] > count[b]; });
  size_t covered = 0;
  // Above any real distance (at most the square root of 3, about 1.73), so the first colour
  // measured replaces it.
  g.FrameDistance = 10;
  for (int i : order) {
    // With shares of 40, 30, 20 and 10 percent the first two colours are measured: 40 is short of
    // half, 70 is not.
    if (covered * 2 >= indices.size()) break;
    covered += count[i];
    g.FrameDistance = std::min(g.FrameDistance, Distance(palette[i], palette[14]));
  }
  return g;
}

double WorstHiddenFrame(const PictureIndices& indices, const uint8_t palette[16], int cols,
                        int rows) {
  bool hides[16];
  for (int i = 0; i < 16; ++i) hides[i] = Distance(palette[i], palette[14]) <= 1.0 / 3 + 1e-9;
  int cw = 640 / cols, ch = 350 / rows;
  double worst = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // The rectangle (x1, y1)-(x2, y2) in lines 3 pixels wide.
      int x1 = c * cw + 1, y1 = r * ch + 1, x2 = c * cw + cw - 2, y2 = r * ch + ch - 2;
      int on = 0, hidden = 0;
      for (int y = std::max(y1 - 1, 0); y <= std::min(y2 + 1, 349); ++y) {
        for (int x = std::max(x1 - 1, 0); x <= std::min(x2 + 1, 639); ++x) {
          // In a 20 x 14 cell the lines leave 14 x 8 pixels inside, so 280 - 112 = 168 belong to
          // the frame.
          bool inside = x > x1 + 1 && x < x2 - 1 && y > y1 + 1 && y < y2 - 1;
          if (inside) continue;
          ++on;
          hidden += hides[indices[static_cast<size_t>(y) * 640 + x] & 15];
        }
      }
      if (on > 0) worst = std::max(worst, static_cast<double>(hidden) / on);
    }
  }
  return worst;
}
