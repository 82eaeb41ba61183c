// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The SCR palette's choice: the 16 of the 64 EGA colours that show a picture best, searched on a
// reduced copy of it by the blurred error measure, then ordered for the game's own colours.
#include <algorithm>
#include <vector>

#include "photos/convert_image.hpp"
#include "photos/dither.hpp"
#include "photos/error_measure.hpp"
#include "photos/palette_order.hpp"
#include "photos/srgb.hpp"
#include "pictures/picture_files.hpp"

namespace photos {
namespace {

// The picture at 1/f of its size in each direction: box averages in linear light.
struct Reduced {
  int W = 0, H = 0;
  std::vector<float> Pixels;
};

Reduced Reduce(const float* linear, int f) {
  Reduced r;
  r.W = W / f;
  r.H = H / f;
  r.Pixels.assign(static_cast<size_t>(r.W) * r.H * 3, 0.0f);
  const float share = 1.0f / static_cast<float>(f * f);
  for (int y = 0; y < r.H * f; ++y) {
    float* out = &r.Pixels[static_cast<size_t>(y / f) * r.W * 3];
    const float* in = linear + static_cast<size_t>(y) * W * 3;
    for (int x = 0; x < r.W * f; ++x)
      for (int c = 0; c < 3; ++c) out[(x / f) * 3 + c] += in[x * 3 + c] * share;
  }
  return r;
}

// A picture made of at most 16 EGA colours exactly: those colours.
bool ExactEgaColours(const float* linear, std::vector<int>& found) {
  float levels[4] = {SrgbToLinear(0), SrgbToLinear(0x55), SrgbToLinear(0xAA), SrgbToLinear(0xFF)};
  auto level = [&](float v) {
    for (int i = 0; i < 4; ++i)
      if (v == levels[i]) return i;
    return -1;
  };
  bool seen[64] = {};
  found.clear();
  for (int i = 0; i < N; ++i) {
    int r = level(linear[i * 3]), g = level(linear[i * 3 + 1]), b = level(linear[i * 3 + 2]);
    if (r < 0 || g < 0 || b < 0) return false;
    int v = (r >> 1) << 2 | (r & 1) << 5 | (g >> 1) << 1 | (g & 1) << 4 | (b >> 1) | (b & 1) << 3;
    if (!seen[v]) {
      seen[v] = true;
      found.push_back(v);
      if (found.size() > 16) return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace photos

void ChoosePalette(const float* linear, ConvertDither dither, uint8_t palette[16]) {
  using namespace photos;
  std::vector<int> exact;
  if (ExactEgaColours(linear, exact)) {
    ArrangePalette(exact, linear, palette);
    return;
  }
  const float* toGamma = Tables().ToGamma;
  const EgaColours& ega = Colours();

  // The measure: the picture at a quarter of its size, dithered, its blurred error weighed in
  // sRGB terms. It sees every part of the picture at a sixteenth of the cost of the whole.
  Reduced measured = Reduce(linear, 4);
  const Kernel& blur = FullSizeBlur();
  std::vector<float> weights = SrgbWeights(measured.Pixels.data(), measured.W, measured.H, blur);
  std::vector<uint8_t> scratch(measured.Pixels.size() / 3);
  auto measure = [&](const std::vector<int>& colours) {
    uint8_t pal[16];
    for (int i = 0; i < 16; ++i) pal[i] = static_cast<uint8_t>(colours[static_cast<size_t>(i)]);
    PaletteColours p = PaletteOf(pal);
    DitherRegion(measured.Pixels.data(), measured.W, measured.W, measured.H, p, dither,
                 scratch.data(), measured.W);
    return RegionError(measured.Pixels.data(), measured.W, measured.W, measured.H, p,
                       scratch.data(), measured.W, blur, weights.data());
  };

  // Candidates: the EGA colours nearest to a fair share of the pixels, and the standard ones.
  std::vector<int> counts(64, 0);
  for (int i = 0; i < N; i += 3)
    ++counts[static_cast<size_t>(NearestEga(toGamma, linear + static_cast<size_t>(i) * 3))];
  std::vector<bool> candidate(64, false);
  int samples = (N + 2) / 3;
  for (int v = 0; v < 64; ++v)
    candidate[static_cast<size_t>(v)] = counts[static_cast<size_t>(v)] * 100 >= samples;
  for (int i = 0; i < 16; ++i) candidate[StandardEgaPalette[i]] = true;

  // Start from the standard palette or from the sixteen most used colours, whichever dithers
  // better. The menus must stay readable, so the most used colours give up their rarest for
  // white or black (or both) when they hold no pair that reads.
  std::vector<int> standard(StandardEgaPalette, StandardEgaPalette + 16);
  std::vector<int> order(64);
  for (int v = 0; v < 64; ++v) order[static_cast<size_t>(v)] = v;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return counts[static_cast<size_t>(a)] > counts[static_cast<size_t>(b)];
  });
  std::vector<int> frequent(order.begin(), order.begin() + 16);
  for (int v : {0x3F, 0x00}) {
    if (Readable(frequent)) break;
    if (std::find(frequent.begin(), frequent.end(), v) != frequent.end()) continue;
    frequent.pop_back();
    frequent.insert(frequent.begin(), v);
  }
  if (!Readable(frequent)) frequent = standard;
  std::vector<int> current = standard;
  double currentError = measure(standard);
  double frequentError = measure(frequent);
  if (frequentError < currentError) {
    current = frequent;
    currentError = frequentError;
  }

  // Then each slot in turn may take another colour. Measuring every candidate would dither the
  // picture hundreds of times; instead each swap is first estimated from the nearest colours
  // alone, which change only where the swapped slot was nearest or the new colour is, and the
  // two best estimates are measured.
  const Reduced& estimated = measured;
  const size_t points = estimated.Pixels.size() / 3;
  std::vector<float> firstD(points), secondD(points), without(points);
  std::vector<uint8_t> firstSlot(points);
  auto distance = [&](int v, size_t i) {
    const Rgb& c = ega.Linear[v];
    const float* s = &estimated.Pixels[i * 3];
    float dr = c.R - s[0], dg = c.G - s[1], db = c.B - s[2];
    return dr * dr + dg * dg + db * db;
  };
  auto nearestTwo = [&] {
    for (size_t i = 0; i < points; ++i) {
      float d1 = 1e30f, d2 = 1e30f;
      int s1 = 0;
      for (int slot = 0; slot < 16; ++slot) {
        float d = distance(current[static_cast<size_t>(slot)], i);
        if (d < d1) {
          d2 = d1;
          d1 = d;
          s1 = slot;
        } else if (d < d2) {
          d2 = d;
        }
      }
      firstD[i] = d1;
      secondD[i] = d2;
      firstSlot[i] = static_cast<uint8_t>(s1);
    }
  };
  nearestTwo();
  constexpr size_t kMeasured = 2;
  for (int slot = 0; slot < 16; ++slot) {
    int keep = current[static_cast<size_t>(slot)];
    for (size_t i = 0; i < points; ++i) without[i] = firstSlot[i] == slot ? secondD[i] : firstD[i];
    std::vector<std::pair<double, int>> estimates;
    for (int v = 0; v < 64; ++v) {
      if (!candidate[static_cast<size_t>(v)] ||
          std::find(current.begin(), current.end(), v) != current.end())
        continue;
      current[static_cast<size_t>(slot)] = v;
      bool readable = Readable(current);
      current[static_cast<size_t>(slot)] = keep;
      if (!readable) continue;
      double e = 0;
      for (size_t i = 0; i < points; ++i) e += std::min(without[i], distance(v, i));
      estimates.push_back({e, v});
    }
    size_t tried = std::min(kMeasured, estimates.size());
    std::partial_sort(estimates.begin(), estimates.begin() + static_cast<std::ptrdiff_t>(tried),
                      estimates.end());
    int bestColour = keep;
    for (size_t k = 0; k < tried; ++k) {
      current[static_cast<size_t>(slot)] = estimates[k].second;
      double e = measure(current);
      if (e < currentError * 0.9995) {
        currentError = e;
        bestColour = estimates[k].second;
      }
    }
    current[static_cast<size_t>(slot)] = bestColour;
    if (bestColour != keep) nearestTwo();
  }

  // When every chosen colour lies close to the picture's large areas, the cursor frame would
  // vanish in them: the one of the 64 that makes the best frame takes the slot whose loss the
  // measure minds least, if that costs the picture little.
  FrameFit fit;
  int frame = BestFrame(current, SampleFrames(linear, &current), &fit);
  if (!fit.Good()) {
    // A colour from outside the palette is judged against the picture itself, which it is not
    // there to show.
    FrameSamples frames = SampleFrames(linear, nullptr);
    int extra = -1;
    FrameFit extraFit;
    for (int v = 0; v < 64; ++v) {
      if (std::find(current.begin(), current.end(), v) != current.end()) continue;
      FrameFit f = FrameFitOf(v, frames);
      if (extra < 0 || f < extraFit) {
        extra = v;
        extraFit = f;
      }
    }
    if (extra >= 0 && extraFit < fit) {
      int give = -1;
      double giveError = 0;
      for (int slot = 0; slot < 16; ++slot) {
        std::vector<int> trial = current;
        trial[static_cast<size_t>(slot)] = extra;
        // The darkest and the brightest colours take 0 and 15; the frame must lie between.
        if (!Readable(trial) || !BetweenEnds(trial, extra)) continue;
        double e = measure(trial);
        if (give < 0 || e < giveError) {
          give = slot;
          giveError = e;
        }
      }
      // A frame is worth a little of the picture, not much.
      if (give >= 0 && giveError <= currentError * 1.05) {
        current[static_cast<size_t>(give)] = extra;
        frame = extra;
      }
    }
  }
  ArrangePalette(current, linear, palette, frame);
}
