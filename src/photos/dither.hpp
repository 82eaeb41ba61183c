// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Colour indices for a linear-light picture in a palette of 16 EGA colours: Floyd-Steinberg in
// linear light, an ordered pattern, or the nearest colour alone. Internal to src/photos.
#pragma once
#include <cstdint>

#include "photos/convert_image.hpp"
#include "photos/srgb.hpp"

namespace photos {

struct PaletteColours {
  Rgb Linear[16];
  Rgb Gamma[16];
  float GammaR[16], GammaG[16], GammaB[16];  // the same, a channel at a time for Nearest
  Rgb Low, High;                             // per-channel range of the palette in linear light
};
PaletteColours PaletteOf(const uint8_t palette[16]);

// A w x h region with row stride `stride` (in pixels) into indices with row stride outStride.
void DitherRegion(const float* linear, int stride, int w, int h, const PaletteColours& p,
                  ConvertDither dither, uint8_t* out, int outStride);

}  // namespace photos
