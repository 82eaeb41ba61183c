// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The blurred error measure: a separable Gaussian over the difference, edges clamped.
#include "photos/error_measure.hpp"

#include <algorithm>
#include <cmath>

namespace photos {

// Scores how far a dithered picture looks from its source once both are blurred, as the eye blurs
// dots at a distance. RegionError takes palette colour minus source in linear light, blurs that
// difference along x and then y, and sums its squares. SrgbWeights blurs the source and gives a
// factor per pixel and channel that turns those linear squares into approximate sRGB ones.
// DitheredError runs both over the full picture with the one shared kernel, weights first.
const Kernel& FullSizeBlur() {
  static const Kernel kernel(1.5, 4);
  return kernel;
}

// The result is a sum, not a mean, so only regions of equal size compare. Weights, when given, are
// three planes of w x h with no row padding, whatever the stride of the source; null counts all
// pixels alike.
double RegionError(const float* linear, int stride, int w, int h, const PaletteColours& p,
                   const uint8_t* idx, int idxStride, const Kernel& kernel, const float* weights) {
  const int R = kernel.Radius;
  const float* K = kernel.K.data() + R;  // K[-R] .. K[R], symmetric
  const int pw = w + 2 * R;
  // Reused between calls: the palette search measures the same small picture many times. One
  // plane a channel, rows padded with their edge values, so the blur's loops run straight
  // along x.
  thread_local std::vector<float> diff, across, column;
  // Old contents need no clearing: each element is assigned before it is read.
  diff.resize(static_cast<size_t>(pw) * h * 3);
  across.resize(static_cast<size_t>(w) * h * 3);
  column.resize(static_cast<size_t>(w));
  const size_t plane = static_cast<size_t>(pw) * h;
  for (int y = 0; y < h; ++y) {
    const float* s = linear + static_cast<size_t>(y) * stride * 3;
    const uint8_t* row = idx + static_cast<size_t>(y) * idxStride;
    // Skips the left padding: with w = 10 and R = 4, pw is 18 and row 1 has its first pixel at 18
    // + 4 = 22.
    float* d0 = &diff[static_cast<size_t>(y) * pw + R];
    float* d1 = d0 + plane;
    float* d2 = d1 + plane;
    for (int x = 0; x < w; ++x) {
      const Rgb& q = p.Linear[row[x]];
      d0[x] = q.R - s[x * 3];
      d1[x] = q.G - s[x * 3 + 1];
      d2[x] = q.B - s[x * 3 + 2];
    }
    for (float* d : {d0, d1, d2}) {
      for (int k = 1; k <= R; ++k) {
        d[-k] = d[0];
        d[w - 1 + k] = d[w - 1];
      }
    }
  }
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y) {
      const float* d = &diff[c * plane + static_cast<size_t>(y) * pw + R];
      float* a = &across[(static_cast<size_t>(c) * h + y) * w];
      for (int x = 0; x < w; ++x) a[x] = K[0] * d[x];
      for (int k = 1; k <= R; ++k) {
        float kw = K[k];
        for (int x = 0; x < w; ++x) a[x] += kw * (d[x - k] + d[x + k]);
      }
    }
  }
  double total = 0;
  for (int c = 0; c < 3; ++c) {
    const float* a = &across[static_cast<size_t>(c) * h * w];
    for (int y = 0; y < h; ++y) {
      float* acc = column.data();
      const float* mid = a + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) acc[x] = K[0] * mid[x];
      for (int k = 1; k <= R; ++k) {
        // Rows have no padding above or below, so the row index is clamped instead, repeating the
        // edge row.
        const float* up = a + static_cast<size_t>(std::max(y - k, 0)) * w;
        const float* down = a + static_cast<size_t>(std::min(y + k, h - 1)) * w;
        float kw = K[k];
        for (int x = 0; x < w; ++x) acc[x] += kw * (up[x] + down[x]);
      }
      float sum = 0;
      if (weights != nullptr) {
        const float* wt = weights + (static_cast<size_t>(c) * h + y) * w;
        for (int x = 0; x < w; ++x) sum += acc[x] * acc[x] * wt[x];
      } else {
        for (int x = 0; x < w; ++x) sum += acc[x] * acc[x];
      }
      total += sum;
    }
  }
  return total;
}

std::vector<float> SrgbWeights(const float* linear, int w, int h, const Kernel& kernel) {
  const int R = kernel.Radius;
  std::vector<float> across(static_cast<size_t>(w) * h), weights(static_cast<size_t>(w) * h * 3);
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float a = 0;
        for (int k = -R; k <= R; ++k)
          a += kernel.K[static_cast<size_t>(k + R)] *
               linear[(static_cast<size_t>(y) * w + std::clamp(x + k, 0, w - 1)) * 3 + c];
        across[static_cast<size_t>(y) * w + x] = a;
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float v = 0;
        for (int k = -R; k <= R; ++k)
          v += kernel.K[static_cast<size_t>(k + R)] *
               across[static_cast<size_t>(std::clamp(y + k, 0, h - 1)) * w + x];
        // The power below has a negative exponent and would grow without bound towards black. The
        // floor is where sRGB's straight segment ends, and holds the slope to about 12.7, against
        // 0.44 at white.
        v = std::max(v, 0.0031308f);
        float slope = 1.055f / 2.4f * std::pow(v, 1.0f / 2.4f - 1.0f);
        // Squared because it multiplies a squared difference.
        weights[(static_cast<size_t>(c) * h + y) * w + x] = slope * slope;
      }
  }
  return weights;
}

}  // namespace photos

double DitheredError(const float* linear, const uint8_t palette[16], const uint8_t* indices) {
  using namespace photos;
  std::vector<float> weights = SrgbWeights(linear, W, H, FullSizeBlur());
  return RegionError(linear, W, W, H, PaletteOf(palette), indices, W, FullSizeBlur(),
                     weights.data());
}
