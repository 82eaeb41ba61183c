// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The measure the SCR palette's choice minimises: the squared error of a dithered picture against
// the original, both blurred in linear light and weighed as the eye ranks errors. Internal to
// src/photos.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "photos/dither.hpp"

namespace photos {

// Blurred squared error over a region: Gaussian, edges clamped. At full size sigma is 1.5
// pixels, a model of viewing distance.
struct Kernel {
  int Radius;
  std::vector<float> K;
  Kernel(double sigma, int radius) : Radius(radius) {
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += std::exp(-i * i / (2 * sigma * sigma));
    for (int i = -radius; i <= radius; ++i)
      K.push_back(static_cast<float>(std::exp(-i * i / (2 * sigma * sigma)) / sum));
  }
};
const Kernel& FullSizeBlur();

// The blurred squared error of indices idx (row stride idxStride) shown in p against a w x h
// region of linear with row stride `stride`, each channel's value weighed by weights (one plane
// a channel, w x h) or, without weights, counted as it is.
double RegionError(const float* linear, int stride, int w, int h, const PaletteColours& p,
                   const uint8_t* idx, int idxStride, const Kernel& kernel, const float* weights);

// Weights that turn a blurred error in linear light into one in sRGB terms, as the eye ranks
// it (an error in the shadows counts more than the same light in the highlights): the square
// of the sRGB curve's slope at the blurred picture's own value, one plane a channel.
std::vector<float> SrgbWeights(const float* linear, int w, int h, const Kernel& kernel);

}  // namespace photos
