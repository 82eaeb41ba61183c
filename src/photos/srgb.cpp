// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The tables are made once, at their first use.
#include "photos/srgb.hpp"

#include <cmath>

#include "photos/convert_image.hpp"

namespace photos {

Lut::Lut() {
  for (int i = 0; i < 256; ++i) {
    double c = i / 255.0;
    // Bytes up to 10 (10/255 = 0.0392) take the straight segment, 11 and up the power curve.
    ToLinear[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  // Runs through kGammaSteps itself, because GammaAt turns a linear 1.0 into index 16384.
  for (int i = 0; i <= kGammaSteps; ++i) {
    double c = static_cast<double>(i) / kGammaSteps;
    ToGamma[i] =
        static_cast<float>(c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
  }
}

const Lut& Tables() {
  static const Lut lut;
  return lut;
}

EgaColours::EgaColours() {
  for (int v = 0; v < 64; ++v) {
    uint32_t rgb = EgaRgb(static_cast<uint8_t>(v));
    uint8_t r = static_cast<uint8_t>(rgb >> 16), g = static_cast<uint8_t>(rgb >> 8),
            b = static_cast<uint8_t>(rgb);
    Linear[v] = {SrgbToLinear(r), SrgbToLinear(g), SrgbToLinear(b)};
    Gamma[v] = {r / 255.0f, g / 255.0f, b / 255.0f};
  }
}

const EgaColours& Colours() {
  // The constructor reaches Tables() through SrgbToLinear, so the lookup table is always built
  // before these colours.
  static const EgaColours colours;
  return colours;
}

}  // namespace photos

// Equal bytes give identical floats, which the == comparison in ExactEgaColours needs.
float SrgbToLinear(uint8_t value) { return photos::Tables().ToLinear[value]; }

// Computed without the ToGamma table and returned on a 0-255 scale, unrounded; input outside 0-1
// is clamped first.
float LinearToSrgb(float linear) {
  float c = std::clamp(linear, 0.0f, 1.0f);
  float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  return s * 255.0f;
}
