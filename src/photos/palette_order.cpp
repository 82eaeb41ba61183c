// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Contrast as WCAG defines it; the frame judged on samples of the cells' frame pixels.
#include "photos/palette_order.hpp"

#include <algorithm>
#include <cstring>

#include "photos/srgb.hpp"
#include "pictures/picture_files.hpp"

namespace photos {
namespace {

// Relative luminance and contrast ratio as WCAG defines them.
double Luminance(int v) {
  // The mask keeps the index inside the 64-entry colour table whatever v holds.
  const Rgb& c = Colours().Linear[v & 63];
  return 0.2126 * c.R + 0.7152 * c.G + 0.0722 * c.B;
}

// The order of the arguments does not matter. Equal colours give 1, and black against white gives
// (1 + 0.05) / (0 + 0.05) = 21.
double ContrastOf(int a, int b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The menus write black (0) on white (15) and white on black; their text wants this much.
constexpr double kReadable = 7.0;

// Sorted darkest first (the first of equals the lower value).
void SortByBrightness(std::vector<int>& colours) {
  std::sort(colours.begin(), colours.end(), [](int a, int b) {
    double la = Luminance(a), lb = Luminance(b);
    // The tie-break on the value makes the order total, so the same set of colours sorts the same
    // way whatever order it came in.
    return la != lb ? la < lb : a < b;
  });
}

}  // namespace

// Needs at least one colour, since both iterators are dereferenced.
bool Readable(const std::vector<int>& colours) {
  auto [lo, hi] = std::minmax_element(colours.begin(), colours.end(),
                                      [](int a, int b) { return Luminance(a) < Luminance(b); });
  return ContrastOf(*lo, *hi) >= kReadable;
}

// Cells are 20 x 14 pixels. Their frame ring has 280 - 14 * 8 = 168 pixels, of which the
// checkerboard takes half, so each cell gets 84 samples and a count fits easily in 16 bits.
FrameSamples SampleFrames(const float* linear, const std::vector<int>* palette) {
  const EgaColours& ega = Colours();
  const float* toGamma = Tables().ToGamma;
  constexpr int CellW = W / kFrameCols, CellH = H / kFrameRows;
  FrameSamples f;
  f.Count.assign(kFrameCols * kFrameRows * 64, 0);
  f.Total.assign(kFrameCols * kFrameRows, 0);
  for (int y = 0; y < kFrameRows * CellH; ++y) {
    // Odd rows start one pixel in, so the samples form a checkerboard and both the vertical and
    // the horizontal lines are sampled evenly.
    for (int x = y & 1; x < kFrameCols * CellW; x += 2) {
      int cx = x % CellW, cy = y % CellH;
      // The rectangle (1, 1)-(w - 2, h - 2) in lines 3 pixels wide covers 0 to 2 and w - 3 to
      // w - 1 of the cell.
      if (cx > 2 && cx < CellW - 3 && cy > 2 && cy < CellH - 3) continue;
      const float* s = linear + (static_cast<size_t>(y) * W + x) * 3;
      int v = 0;
      if (palette == nullptr) {
        v = NearestEga(toGamma, s);
      } else {
        float r = GammaAt(toGamma, s[0]), g = GammaAt(toGamma, s[1]), b = GammaAt(toGamma, s[2]);
        float bestD = 1e30f;
        for (int c : *palette) {
          float dr = ega.Gamma[c].R - r, dg = ega.Gamma[c].G - g, db = ega.Gamma[c].B - b;
          float d = dr * dr + dg * dg + db * db;
          // Strictly less, so the first of equally near palette colours wins.
          if (d < bestD) {
            bestD = d;
            v = c;
          }
        }
      }
      int cell = (y / CellH) * kFrameCols + x / CellW;
      ++f.Count[static_cast<size_t>(cell) * 64 + static_cast<size_t>(v)];
      ++f.Total[static_cast<size_t>(cell)];
    }
  }
  return f;
}

// Hidden samples are those showing a colour near the frame colour, which counts as near itself.
// Without any samples the fit comes out perfect: Worst and Overall 0, and clear of large areas.
FrameFit FrameFitOf(int frame, const FrameSamples& samples) {
  const EgaColours& ega = Colours();
  int near[64], nearCount = 0;
  for (int v = 0; v < 64; ++v) {
    const Rgb& a = ega.Gamma[v];
    const Rgb& b = ega.Gamma[frame];
    float dr = a.R - b.R, dg = a.G - b.G, db = a.B - b.B;
    // One step in a single channel is (1/3)² = 1/9 and still near; one step in two channels is 2/9
    // and not. The small addition absorbs float rounding.
    if (dr * dr + dg * dg + db * db <= 1.0f / 9 + 1e-4f) near[nearCount++] = v;
  }
  FrameFit fit;
  fit.Worst = 0;
  long shown[64] = {};
  long hiddenAll = 0, all = 0;
  for (size_t cell = 0; cell < samples.Total.size(); ++cell) {
    const uint16_t* count = &samples.Count[cell * 64];
    int hidden = 0;
    for (int k = 0; k < nearCount; ++k) hidden += count[near[k]];
    for (int v = 0; v < 64; ++v) shown[v] += count[v];
    hiddenAll += hidden;
    all += samples.Total[cell];
    if (samples.Total[cell] > 0)
      fit.Worst = std::max(fit.Worst, static_cast<double>(hidden) / samples.Total[cell]);
  }
  fit.Overall = all > 0 ? static_cast<double>(hiddenAll) / static_cast<double>(all) : 0;
  int order[64];
  for (int v = 0; v < 64; ++v) order[v] = v;
  std::stable_sort(order, order + 64, [&](int a, int b) { return shown[a] > shown[b]; });
  fit.ClearOfLargeAreas = true;
  long covered = 0;
  // Takes colours by falling share until half the samples are covered, including the one that
  // crosses the half: with shares of 40%, 20% and 15%, the first two are checked.
  for (int k = 0; k < 64 && covered * 2 < all; ++k) {
    covered += shown[order[k]];
    if (std::find(near, near + nearCount, order[k]) != near + nearCount)
      fit.ClearOfLargeAreas = false;
  }
  return fit;
}

// Needs at least two colours. The search stops at the brightest one, so finding nothing and
// finding only the brightest both give false.
bool BetweenEnds(std::vector<int> colours, int colour) {
  SortByBrightness(colours);
  return std::find(colours.begin() + 1, colours.end() - 1, colour) != colours.end() - 1;
}

// Needs three or more colours for a true middle one. On equal fits the darker colour stays, as
// only a strictly better one replaces it.
int BestFrame(std::vector<int> colours, const FrameSamples& samples, FrameFit* fitOut) {
  SortByBrightness(colours);
  int best = colours[1];
  FrameFit bestFit = FrameFitOf(best, samples);
  for (size_t i = 2; i + 1 < colours.size(); ++i) {
    FrameFit fit = FrameFitOf(colours[i], samples);
    if (fit < bestFit) {
      bestFit = fit;
      best = colours[i];
    }
  }
  if (fitOut != nullptr) *fitOut = bestFit;
  return best;
}

// Takes at most 16 distinct colours; the comparison with the standard set and the slots filled at
// the end rely on exactly 16 after padding.
void ArrangePalette(std::vector<int> chosen, const float* linear, uint8_t palette[16],
                    int frameColour) {
  // Fewer than 16 colours: black, white, then the other standard colours fill up.
  for (int v : {0x00, 0x3F}) {
    if (chosen.size() < 16 && std::find(chosen.begin(), chosen.end(), v) == chosen.end())
      chosen.push_back(v);
  }
  for (int i = 0; i < 16 && chosen.size() < 16; ++i) {
    if (std::find(chosen.begin(), chosen.end(), StandardEgaPalette[i]) == chosen.end())
      chosen.push_back(StandardEgaPalette[i]);
  }
  std::vector<int> standard(StandardEgaPalette, StandardEgaPalette + 16);
  // Compares as sets, so any order of the standard colours ends here and a frame colour passed in
  // is ignored.
  if (std::is_permutation(chosen.begin(), chosen.end(), standard.begin())) {
    std::memcpy(palette, StandardEgaPalette, 16);
    return;
  }
  if (frameColour < 0) frameColour = BestFrame(chosen, SampleFrames(linear, &chosen));
  SortByBrightness(chosen);
  // The frame is never the darkest or the brightest colour, which the menus take.
  if (!BetweenEnds(chosen, frameColour))
    frameColour = BestFrame(chosen, SampleFrames(linear, &chosen));
  std::vector<int> middle(chosen.begin() + 1, chosen.end() - 1);
  // The frame colour is sure to be found here, because the check above replaced any that was not
  // between the ends; erasing at end() would be undefined.
  middle.erase(std::find(middle.begin(), middle.end(), frameColour));
  auto pointer = std::max_element(middle.begin(), middle.end(), [&](int a, int b) {
    return ContrastOf(a, frameColour) < ContrastOf(b, frameColour);
  });
  // Read before the erase, which invalidates the iterator.
  int pointerColour = *pointer;
  middle.erase(pointer);

  palette[0] = static_cast<uint8_t>(chosen.front());
  palette[15] = static_cast<uint8_t>(chosen.back());
  palette[14] = static_cast<uint8_t>(frameColour);
  palette[8] = static_cast<uint8_t>(pointerColour);
  size_t next = 0;
  // 14 middle colours less the frame and pointer ones leave 12, exactly the slots 1 to 13 without
  // 8, still darkest first.
  for (int i = 1; i < 14; ++i)
    if (i != 8) palette[i] = static_cast<uint8_t>(middle[next++]);
}

}  // namespace photos
