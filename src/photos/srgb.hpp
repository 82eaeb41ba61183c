// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// sRGB and linear light: the conversion tables, and the 64 EGA colours in both. Internal to
// src/photos, like the other rooms of the conversion (dither, error_measure, palette_order).
#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/ega.hpp"

namespace photos {

constexpr int W = EgaWidth;
constexpr int H = EgaHeight;
constexpr int N = W * H;

constexpr int kGammaSteps = 16384;
struct Lut {
  float ToLinear[256];
  float ToGamma[kGammaSteps + 1];  // linear 0-1 to sRGB 0-1
  Lut();
};
const Lut& Tables();

inline float GammaAt(const float* toGamma, float linear) {
  float c = std::clamp(linear, 0.0f, 1.0f);
  return toGamma[static_cast<int>(c * kGammaSteps + 0.5f)];
}

struct Rgb {
  float R, G, B;
};

// The 64 EGA colours in linear light and as sRGB fractions.
struct EgaColours {
  Rgb Linear[64];
  Rgb Gamma[64];
  EgaColours();
};
const EgaColours& Colours();

// The EGA colour nearest in sRGB terms to a linear-light pixel. The 64 colours are every mix of
// four levels a channel, so it is the nearest level of each channel.
inline int NearestEga(const float* toGamma, const float* linear) {
  auto level = [&](float value) {
    return std::clamp(static_cast<int>(GammaAt(toGamma, value) * 3 + 0.5f), 0, 3);
  };
  int r = level(linear[0]), g = level(linear[1]), b = level(linear[2]);
  return (r >> 1) << 2 | (r & 1) << 5 | (g >> 1) << 1 | (g & 1) << 4 | (b >> 1) | (b & 1) << 3;
}

}  // namespace photos
