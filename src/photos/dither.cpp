// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Dithering: the error travels in linear light, each choice is made in sRGB terms.
#include "photos/dither.hpp"

#include <algorithm>
#include <vector>

namespace photos {
namespace {

// The palette entry nearest in sRGB terms; the first of equals. The distances are worked out
// side by side, which the compiler can do four or eight at a time.
inline int Nearest(const PaletteColours& p, float r, float g, float b) {
  float d[16];
  for (int i = 0; i < 16; ++i) {
    float dr = p.GammaR[i] - r, dg = p.GammaG[i] - g, db = p.GammaB[i] - b;
    d[i] = dr * dr + dg * dg + db * db;
  }
  int best = 0;
  float bestD = d[0];
  for (int i = 1; i < 16; ++i) {
    if (d[i] < bestD) {
      bestD = d[i];
      best = i;
    }
  }
  return best;
}

constexpr float kSlack = 0.1f;

// Serpentine Floyd-Steinberg in linear light on a w x h region with row stride `stride`.
void DiffuseRegion(const float* linear, int stride, int w, int h, const PaletteColours& p,
                   uint8_t* out, int outStride) {
  const float* toGamma = Tables().ToGamma;
  std::vector<float> err(static_cast<size_t>(2 * (w + 2) * 3), 0.0f);
  float* cur = err.data();
  float* next = err.data() + (w + 2) * 3;
  for (int y = 0; y < h; ++y) {
    std::fill(next, next + (w + 2) * 3, 0.0f);
    bool ltr = (y & 1) == 0;
    int dir = ltr ? 1 : -1;
    for (int n = 0; n < w; ++n) {
      int x = ltr ? n : w - 1 - n;
      const float* s = linear + (static_cast<size_t>(y) * stride + x) * 3;
      float* e = cur + (x + 1) * 3;
      // Bounded a little beyond the palette's range: enough to keep the tone of dark and light
      // areas, not so much that error piles up where no colour can ever pay it back.
      float r = std::clamp(s[0] + e[0], p.Low.R - kSlack, p.High.R + kSlack);
      float g = std::clamp(s[1] + e[1], p.Low.G - kSlack, p.High.G + kSlack);
      float b = std::clamp(s[2] + e[2], p.Low.B - kSlack, p.High.B + kSlack);
      // The error travels in linear light; the choice is made as the eye ranks colours, which
      // keeps dark areas from being dotted with far brighter colours.
      int c = Nearest(p, GammaAt(toGamma, r), GammaAt(toGamma, g), GammaAt(toGamma, b));
      out[static_cast<size_t>(y) * outStride + x] = static_cast<uint8_t>(c);
      float er = r - p.Linear[c].R, eg = g - p.Linear[c].G, eb = b - p.Linear[c].B;
      float* ahead = cur + (x + 1 + dir) * 3;
      float* belowBack = next + (x + 1 - dir) * 3;
      float* below = next + (x + 1) * 3;
      float* belowAhead = next + (x + 1 + dir) * 3;
      ahead[0] += er * (7.0f / 16);
      ahead[1] += eg * (7.0f / 16);
      ahead[2] += eb * (7.0f / 16);
      belowBack[0] += er * (3.0f / 16);
      belowBack[1] += eg * (3.0f / 16);
      belowBack[2] += eb * (3.0f / 16);
      below[0] += er * (5.0f / 16);
      below[1] += eg * (5.0f / 16);
      below[2] += eb * (5.0f / 16);
      belowAhead[0] += er * (1.0f / 16);
      belowAhead[1] += eg * (1.0f / 16);
      belowAhead[2] += eb * (1.0f / 16);
    }
    std::swap(cur, next);
  }
}

constexpr uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// Ordered and plain nearest-colour work in sRGB terms, where the EGA levels are evenly spaced.
void PointRegion(const float* linear, int stride, int w, int h, const PaletteColours& p,
                 bool ordered, uint8_t* out, int outStride) {
  const float* toGamma = Tables().ToGamma;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float* s = linear + (static_cast<size_t>(y) * stride + x) * 3;
      float offset = ordered ? ((kBayer8[y & 7][x & 7] + 0.5f) / 64.0f - 0.5f) / 3.0f : 0.0f;
      float r = GammaAt(toGamma, s[0]) + offset;
      float g = GammaAt(toGamma, s[1]) + offset;
      float b = GammaAt(toGamma, s[2]) + offset;
      out[static_cast<size_t>(y) * outStride + x] = static_cast<uint8_t>(Nearest(p, r, g, b));
    }
  }
}

}  // namespace

PaletteColours PaletteOf(const uint8_t palette[16]) {
  PaletteColours p;
  p.Low = {1, 1, 1};
  p.High = {0, 0, 0};
  for (int i = 0; i < 16; ++i) {
    p.Linear[i] = Colours().Linear[palette[i] & 63];
    p.Gamma[i] = Colours().Gamma[palette[i] & 63];
    p.GammaR[i] = p.Gamma[i].R;
    p.GammaG[i] = p.Gamma[i].G;
    p.GammaB[i] = p.Gamma[i].B;
    p.Low = {std::min(p.Low.R, p.Linear[i].R), std::min(p.Low.G, p.Linear[i].G),
             std::min(p.Low.B, p.Linear[i].B)};
    p.High = {std::max(p.High.R, p.Linear[i].R), std::max(p.High.G, p.Linear[i].G),
              std::max(p.High.B, p.Linear[i].B)};
  }
  return p;
}

void DitherRegion(const float* linear, int stride, int w, int h, const PaletteColours& p,
                  ConvertDither dither, uint8_t* out, int outStride) {
  if (dither == ConvertDither::Diffusion)
    DiffuseRegion(linear, stride, w, h, p, out, outStride);
  else
    PointRegion(linear, stride, w, h, p, dither == ConvertDither::Ordered, out, outStride);
}

}  // namespace photos

void DitherToPalette(const float* linear, const uint8_t palette[16], ConvertDither dither,
                     uint8_t* indices) {
  using namespace photos;
  DitherRegion(linear, W, W, H, PaletteOf(palette), dither, indices, W);
}
