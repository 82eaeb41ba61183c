// The converter's image processing. Everything between decoding and the file writers works in
// linear light: that is where averaging and error diffusion give the tones the eye sees.
#include "convert_image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "pictures/picture_files.hpp"
#include "platform/ega.hpp"

namespace {

constexpr int W = EgaWidth;
constexpr int H = EgaHeight;
// Pixel count of one screen. The linear buffers hold three floats per pixel, R, G, B in turn, so
// they are N * 3 long; index buffers hold N bytes.
constexpr int N = W * H;

// Fine enough for the steepest part of the curve: near black one step moves the sRGB value by
// 12.92 / 16384, about a fifth of an 8-bit level.
constexpr int kGammaSteps = 16384;
struct Lut {
  float ToLinear[256];
  float ToGamma[kGammaSteps + 1];  // linear 0-1 to sRGB 0-1
  Lut() {
    for (int i = 0; i < 256; ++i) {
      double c = i / 255.0;
      ToLinear[i] =
          static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    for (int i = 0; i <= kGammaSteps; ++i) {
      double c = static_cast<double>(i) / kGammaSteps;
      ToGamma[i] =
          static_cast<float>(c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
    }
  }
};
// Built on the first call, so code that runs during static initialisation also gets filled tables.
const Lut& Tables() {
  static const Lut lut;
  return lut;
}

// Rounds to the nearest table entry instead of calling pow for each pixel: 0.5 reads entry 8192,
// about 0.735. The clamp keeps the index within 0 to kGammaSteps, which matters because diffused
// error pushes values below 0 and above 1.
inline float GammaOf(float linear) {
  float c = std::clamp(linear, 0.0f, 1.0f);
  return Tables().ToGamma[static_cast<int>(c * kGammaSteps + 0.5f)];
}

struct Rgb {
  float R, G, B;
};

// The 64 EGA colours in linear light and as sRGB fractions.
struct EgaColours {
  // Both arrays are indexed by the 6-bit EGA colour value, not by palette slot. Linear serves
  // error sums, Gamma serves the choice of the nearest colour.
  Rgb Linear[64];
  Rgb Gamma[64];
  EgaColours() {
    for (int v = 0; v < 64; ++v) {
      uint32_t rgb = EgaRgb(static_cast<uint8_t>(v));
      uint8_t r = static_cast<uint8_t>(rgb >> 16), g = static_cast<uint8_t>(rgb >> 8),
              b = static_cast<uint8_t>(rgb);
      Linear[v] = {SrgbToLinear(r), SrgbToLinear(g), SrgbToLinear(b)};
      Gamma[v] = {r / 255.0f, g / 255.0f, b / 255.0f};
    }
  }
};
const EgaColours& Colours() {
  static const EgaColours colours;
  return colours;
}

// ---------------------------------------------------------------------------------------------
// Dithering

struct PaletteColours {
  Rgb Linear[16];
  Rgb Gamma[16];
  Rgb Low, High;  // per-channel range of the palette in linear light
};

PaletteColours PaletteOf(const uint8_t palette[16]) {
  PaletteColours p;
  // Low starts at the top and High at the bottom of the range, so the first colour replaces both.
  p.Low = {1, 1, 1};
  p.High = {0, 0, 0};
  for (int i = 0; i < 16; ++i) {
    // The mask keeps a palette byte above 63 from reading past the 64-entry tables.
    p.Linear[i] = Colours().Linear[palette[i] & 63];
    p.Gamma[i] = Colours().Gamma[palette[i] & 63];
    p.Low = {std::min(p.Low.R, p.Linear[i].R), std::min(p.Low.G, p.Linear[i].G),
             std::min(p.Low.B, p.Linear[i].B)};
    p.High = {std::max(p.High.R, p.Linear[i].R), std::max(p.High.G, p.Linear[i].G),
              std::max(p.High.B, p.Linear[i].B)};
  }
  return p;
}

// Squared distance over the 16 slots. The strict comparison gives a tie to the lowest slot, so of
// two slots with the same colour the later one is not picked.
inline int Nearest(const Rgb* colours, float r, float g, float b) {
  int best = 0;
  float bestD = 1e30f;
  for (int i = 0; i < 16; ++i) {
    float dr = colours[i].R - r, dg = colours[i].G - g, db = colours[i].B - b;
    float d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// In linear units, per channel: with a palette reaching from 0 to 1, a pixel plus its error may
// run from -0.1 to 1.1.
constexpr float kSlack = 0.1f;

// Serpentine Floyd-Steinberg in linear light on a w x h region with row stride `stride`.
void DiffuseRegion(const float* linear, int stride, int w, int h, const PaletteColours& p,
                   uint8_t* out, int outStride) {
  // Two rows of error, this one and the one below, each with a spare pixel at both ends. Pixel x
  // lives at x + 1, so error pushed off either edge lands in a spare cell that is not read back,
  // and the loop needs no edge tests.
  std::vector<float> err(static_cast<size_t>(2 * (w + 2) * 3), 0.0f);
  float* cur = err.data();
  float* next = err.data() + (w + 2) * 3;
  for (int y = 0; y < h; ++y) {
    // After the swap this row still holds the errors spent two rows earlier; without the clearing
    // they would be added again.
    std::fill(next, next + (w + 2) * 3, 0.0f);
    // Alternate rows run in opposite directions, which breaks up the slanting trails that one-way
    // diffusion leaves. The neighbours below must mirror too, hence dir in their offsets.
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
      int c = Nearest(p.Gamma, GammaOf(r), GammaOf(g), GammaOf(b));
      out[static_cast<size_t>(y) * outStride + x] = static_cast<uint8_t>(c);
      // The error is taken from the clamped value, so whatever the clamp cut off is dropped and
      // not passed on.
      float er = r - p.Linear[c].R, eg = g - p.Linear[c].G, eb = b - p.Linear[c].B;
      float* ahead = cur + (x + 1 + dir) * 3;
      float* belowBack = next + (x + 1 - dir) * 3;
      float* below = next + (x + 1) * 3;
      float* belowAhead = next + (x + 1 + dir) * 3;
      // The four shares add up to 16/16, so the tone is preserved away from the edges. A red error
      // of 0.16 puts 0.07 on the next pixel, 0.03 below and behind, 0.05 straight below and 0.01
      // below and ahead.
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

// Holds each rank from 0 to 63 once, so over an 8 x 8 cell the thresholds are evenly spread.
constexpr uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// Ordered and plain nearest-colour work in sRGB terms, where the EGA levels are evenly spaced.
void PointRegion(const float* linear, int stride, int w, int h, const PaletteColours& p,
                 bool ordered, uint8_t* out, int outStride) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float* s = linear + (static_cast<size_t>(y) * stride + x) * 3;
      // The offset runs from about -0.164 to 0.164, almost one full gap of 1/3 between EGA levels.
      // A grey of 0.5 between palette greys at 1/3 and 2/3 becomes 0.336 at rank 0 and 0.664 at
      // rank 63, so half of the cell takes each grey. The pattern starts at the region's own
      // corner.
      float offset = ordered ? ((kBayer8[y & 7][x & 7] + 0.5f) / 64.0f - 0.5f) / 3.0f : 0.0f;
      float r = GammaOf(s[0]) + offset;
      float g = GammaOf(s[1]) + offset;
      float b = GammaOf(s[2]) + offset;
      out[static_cast<size_t>(y) * outStride + x] = static_cast<uint8_t>(Nearest(p.Gamma, r, g, b));
    }
  }
}

// The strides let the same code serve a tile inside the full picture and the whole screen. The
// output is palette slots 0 to 15, not EGA colour values.
void DitherRegion(const float* linear, int stride, int w, int h, const PaletteColours& p,
                  ConvertDither dither, uint8_t* out, int outStride) {
  if (dither == ConvertDither::Diffusion)
    DiffuseRegion(linear, stride, w, h, p, out, outStride);
  else
    PointRegion(linear, stride, w, h, p, dither == ConvertDither::Ordered, out, outStride);
}

// Blurred squared error over a region: Gaussian, sigma 1.5 pixels, edges clamped.
constexpr int kBlurRadius = 4;
// The weights are divided by their sum, so a uniform error passes through the blur unchanged.
struct Kernel {
  float K[2 * kBlurRadius + 1];
  Kernel() {
    double sum = 0;
    for (int i = -kBlurRadius; i <= kBlurRadius; ++i) sum += std::exp(-i * i / (2 * 1.5 * 1.5));
    for (int i = -kBlurRadius; i <= kBlurRadius; ++i)
      K[i + kBlurRadius] = static_cast<float>(std::exp(-i * i / (2 * 1.5 * 1.5)) / sum);
  }
};

// The signed differences are blurred before they are squared. Dither dots that are too bright and
// too dark by turns cancel out as they do for the eye, while a shift in tone over an area stays
// and is counted. The result is a sum, not a mean, so only regions of the same size can be
// compared.
double RegionError(const float* linear, int stride, int w, int h, const PaletteColours& p,
                   const uint8_t* idx, int idxStride) {
  static const Kernel kernel;
  // Reused between calls: the palette search measures thousands of small regions.
  thread_local std::vector<float> diff, tmp;
  // Stale values from an earlier call do no harm: each entry is overwritten before it is read.
  diff.resize(static_cast<size_t>(w) * h * 3);
  tmp.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float* s = linear + (static_cast<size_t>(y) * stride + x) * 3;
      const Rgb& c = p.Linear[idx[static_cast<size_t>(y) * idxStride + x]];
      float* d = &diff[(static_cast<size_t>(y) * w + x) * 3];
      d[0] = c.R - s[0];
      d[1] = c.G - s[1];
      d[2] = c.B - s[2];
    }
  }
  // A Gaussian splits into a horizontal and a vertical pass, so a pixel costs 9 + 9 reads per
  // channel instead of 81.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float acc[3] = {0, 0, 0};
      for (int k = -kBlurRadius; k <= kBlurRadius; ++k) {
        // Past the edge the border pixel is repeated. The weights then still sum to 1, and a
        // tile's score does not depend on pixels outside the tile.
        int xx = std::clamp(x + k, 0, w - 1);
        const float* d = &diff[(static_cast<size_t>(y) * w + xx) * 3];
        float kw = kernel.K[k + kBlurRadius];
        acc[0] += kw * d[0];
        acc[1] += kw * d[1];
        acc[2] += kw * d[2];
      }
      std::memcpy(&tmp[(static_cast<size_t>(y) * w + x) * 3], acc, sizeof acc);
    }
  }
  double total = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float acc[3] = {0, 0, 0};
      for (int k = -kBlurRadius; k <= kBlurRadius; ++k) {
        int yy = std::clamp(y + k, 0, h - 1);
        const float* d = &tmp[(static_cast<size_t>(yy) * w + x) * 3];
        float kw = kernel.K[k + kBlurRadius];
        acc[0] += kw * d[0];
        acc[1] += kw * d[1];
        acc[2] += kw * d[2];
      }
      total += static_cast<double>(acc[0]) * acc[0] + static_cast<double>(acc[1]) * acc[1] +
               static_cast<double>(acc[2]) * acc[2];
    }
  }
  return total;
}

// Standard colours keep their standard slots, so menus drawn over the picture keep as many of
// their colours as the picture allows; the others fill the free slots in value order.
void ArrangePalette(const std::vector<int>& chosen, uint8_t palette[16]) {
  bool used[16] = {};
  bool placed[64] = {};
  int slots[16];
  std::fill(slots, slots + 16, -1);
  // Expects at most 16 distinct values from 0 to 63; further colours would find no free slot and
  // be dropped.
  for (int v : chosen) {
    for (int i = 0; i < 16; ++i) {
      if (StandardEgaPalette[i] == v && !used[i]) {
        used[i] = true;
        slots[i] = v;
        placed[v] = true;
      }
    }
  }
  // Colours without a standard slot. If 50 and 10 are left over, 10 takes the first free slot and
  // 50 the next.
  std::vector<int> rest;
  for (int v : chosen)
    if (!placed[v]) rest.push_back(v);
  std::sort(rest.begin(), rest.end());
  size_t next = 0;
  for (int i = 0; i < 16; ++i) {
    if (slots[i] >= 0) continue;
    // When the leftovers run out, the slot gets its own standard colour. That colour was not among
    // the chosen ones, or the slot would already be filled.
    slots[i] = next < rest.size() ? rest[next++] : StandardEgaPalette[i];
  }
  for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint8_t>(slots[i]);
}

// A picture made of at most 16 EGA colours exactly: those colours.
bool ExactEgaColours(const float* linear, std::vector<int>& found) {
  // Taken from the same table that converts 8-bit values, so an unblended EGA level compares equal
  // bit for bit. One blended or slightly different pixel makes the whole picture inexact.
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
    // Each channel's level 0 to 3 is split: its high bit goes to bits 2, 1, 0 for red, green, blue
    // and its low bit to bits 5, 4, 3. Red 2, green 1, blue 0 gives 4 | 16 = 20.
    int v = (r >> 1) << 2 | (r & 1) << 5 | (g >> 1) << 1 | (g & 1) << 4 | (b >> 1) | (b & 1) << 3;
    if (!seen[v]) {
      seen[v] = true;
      found.push_back(v);
      // The 17th colour ends the scan. The list is then incomplete and has meaning only when the
      // result is true.
      if (found.size() > 16) return false;
    }
  }
  return true;
}

}  // namespace

float SrgbToLinear(uint8_t value) { return Tables().ToLinear[value]; }

// Worked out directly rather than from the table, and scaled to 0-255 without rounding: 0.5 gives
// about 187.5.
float LinearToSrgb(float linear) {
  float c = std::clamp(linear, 0.0f, 1.0f);
  float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  return s * 255.0f;
}

// linear must hold N * 3 floats and indices must have room for N bytes.
void DitherToPalette(const float* linear, const uint8_t palette[16], ConvertDither dither,
                     uint8_t* indices) {
  DitherRegion(linear, W, W, H, PaletteOf(palette), dither, indices, W);
}

// The indices must have been made with this same palette in this same order, because each is
// looked up in it to get the colour shown.
double DitheredError(const float* linear, const uint8_t palette[16], const uint8_t* indices) {
  return RegionError(linear, W, W, H, PaletteOf(palette), indices, W);
}

// An exact picture needs no search. Otherwise a palette is searched for on sample tiles, and the
// final choice is made among three candidates on the full picture.
void ChoosePalette(const float* linear, ConvertDither dither, uint8_t palette[16]) {
  std::vector<int> exact;
  if (ExactEgaColours(linear, exact)) {
    ArrangePalette(exact, palette);
    return;
  }
  const EgaColours& ega = Colours();

  // Sample tiles across the picture: dithering them stands in for the whole picture.
  constexpr int TileW = 40, TileH = 32, TilesX = 4, TilesY = 4;
  // One tile sits in the middle of each cell of a 4 x 4 grid. On a 640 x 350 screen the cells are
  // 160 x 87, so the tiles start at x = 60, 220, 380, 540 and y = 27, 114, 201, 288, covering
  // about 9% of the pixels.
  std::vector<std::array<int, 2>> tiles;
  for (int ty = 0; ty < TilesY; ++ty)
    for (int tx = 0; tx < TilesX; ++tx)
      tiles.push_back({(W / TilesX) * tx + (W / TilesX - TileW) / 2,
                       (H / TilesY) * ty + (H / TilesY - TileH) / 2});
  std::vector<uint8_t> scratch(TileW * TileH);
  // Dithers and scores the tiles with 16 colours in the order given. Its sums cover the tiles
  // alone and cannot be compared with DitheredError's.
  auto sampleError = [&](const std::vector<int>& colours) {
    uint8_t pal[16];
    for (int i = 0; i < 16; ++i) pal[i] = static_cast<uint8_t>(colours[static_cast<size_t>(i)]);
    PaletteColours p = PaletteOf(pal);
    double total = 0;
    for (auto& t : tiles) {
      const float* origin = linear + (static_cast<size_t>(t[1]) * W + t[0]) * 3;
      DitherRegion(origin, W, TileW, TileH, p, dither, scratch.data(), TileW);
      total += RegionError(origin, W, TileW, TileH, p, scratch.data(), TileW);
    }
    return total;
  };

  // Candidates: the EGA colours nearest to a fair share of the pixels, and the standard ones.
  std::vector<int> counts(64, 0);
  // Every third pixel is enough for the counts. The match is made in sRGB terms, as the dithering
  // does it.
  for (int i = 0; i < N; i += 3) {
    const float* s = linear + static_cast<size_t>(i) * 3;
    float r = GammaOf(s[0]), g = GammaOf(s[1]), b = GammaOf(s[2]);
    int best = 0;
    float bestD = 1e30f;
    for (int v = 0; v < 64; ++v) {
      float dr = ega.Gamma[v].R - r, dg = ega.Gamma[v].G - g, db = ega.Gamma[v].B - b;
      float d = dr * dr + dg * dg + db * db;
      if (d < bestD) {
        bestD = d;
        best = v;
      }
    }
    ++counts[static_cast<size_t>(best)];
  }
  std::vector<bool> candidate(64, false);
  // The number of pixels visited above, rounded up. A colour becomes a candidate from 1% of them:
  // of 74667 samples, 747 are enough and 746 are not.
  int samples = (N + 2) / 3;
  for (int v = 0; v < 64; ++v)
    candidate[static_cast<size_t>(v)] = counts[static_cast<size_t>(v)] * 100 >= samples;
  for (int i = 0; i < 16; ++i) candidate[StandardEgaPalette[i]] = true;

  // Start from the standard palette or from the sixteen most used colours, whichever dithers
  // better, then swap one colour at a time while the sampled error falls.
  std::vector<int> standard(StandardEgaPalette, StandardEgaPalette + 16);
  std::vector<int> order(64);
  for (int v = 0; v < 64; ++v) order[static_cast<size_t>(v)] = v;
  // The stable sort keeps equal counts in value order, so the same picture gives the same palette.
  // If fewer than 16 colours were counted, the first 16 also include some with a count of zero.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return counts[static_cast<size_t>(a)] > counts[static_cast<size_t>(b)];
  });
  std::vector<int> frequent(order.begin(), order.begin() + 16);
  std::vector<int> current = standard;
  double currentError = sampleError(standard);
  double frequentError = sampleError(frequent);
  if (frequentError < currentError) {
    current = frequent;
    currentError = frequentError;
  }
  for (int sweep = 0; sweep < 2; ++sweep) {
    bool improved = false;
    for (int slot = 0; slot < 16; ++slot) {
      int keep = current[static_cast<size_t>(slot)];
      int bestColour = keep;
      // Colours already in the palette are skipped, which keeps the 16 distinct. Each trial
      // dithers all the tiles again, so the candidate list largely sets the running time.
      for (int v = 0; v < 64; ++v) {
        if (!candidate[static_cast<size_t>(v)] ||
            std::find(current.begin(), current.end(), v) != current.end())
          continue;
        current[static_cast<size_t>(slot)] = v;
        double e = sampleError(current);
        // A swap must gain more than 0.05%: from an error of 1000 it has to fall below 999.5. Near
        // ties therefore do not shuffle the palette, and each accepted trial sets the bar for the
        // next.
        if (e < currentError * 0.9995) {
          currentError = e;
          bestColour = v;
        }
      }
      // The slot still holds the last colour tried, so the winner, or the old colour, must be put
      // back.
      current[static_cast<size_t>(slot)] = bestColour;
      if (bestColour != keep) improved = true;
    }
    // A sweep without a change would repeat itself exactly, so the second one is skipped.
    if (!improved) break;
  }

  // The choice must hold on the whole picture, not just the samples: the searched palette, the
  // most used colours and the standard palette, measured in full.
  std::vector<uint8_t> scratchFull(N);
  double bestError = 0;
  bool first = true;
  // Each palette is arranged before it is measured, so the score belongs to the slot order that is
  // returned. On a tie the earlier one stays, with the searched palette first.
  for (const std::vector<int>* c : {&current, &frequent, &standard}) {
    uint8_t arranged[16];
    ArrangePalette(*c, arranged);
    DitherToPalette(linear, arranged, dither, scratchFull.data());
    double e = DitheredError(linear, arranged, scratchFull.data());
    if (first || e < bestError) {
      bestError = e;
      std::memcpy(palette, arranged, 16);
      first = false;
    }
  }
}

EgaImage ConvertToEga(const RgbImage& source, const ConvertOptions& options) {
  return ConvertLinearToEga(ResampleToEga(source, options.Fit), options);
}

// Expects N * 3 floats. The palette has to be settled before the dithering, since the indices
// refer to its slots.
EgaImage ConvertLinearToEga(const std::vector<float>& linear, const ConvertOptions& options) {
  EgaImage image;
  image.Indices.assign(N, 0);
  // Only an SCR picture gets its own palette; PCX output is dithered to the standard one.
  if (options.Format == ConvertFormat::Scr)
    ChoosePalette(linear.data(), options.Dither, image.Palette);
  else
    std::memcpy(image.Palette, StandardEgaPalette, 16);
  DitherToPalette(linear.data(), image.Palette, options.Dither, image.Indices.data());
  return image;
}

std::vector<uint8_t> EncodeEgaImage(const EgaImage& image, ConvertFormat format) {
  // An image of the wrong size gives an empty result, which callers can tell from an encoded file.
  if (image.Indices.size() != static_cast<size_t>(N)) return {};
  auto picture = std::make_unique<PlanarPicture>();
  PlanarFromIndices(image.Indices.data(), *picture);
  // PCX returns before the image's palette is copied in, so a palette other than the standard one
  // is carried only by SCR.
  if (format == ConvertFormat::Pcx) return EncodePcx(*picture);
  std::memcpy(picture->Palette, image.Palette, 16);
  return EncodeScr(*picture);
}

// The input's folder and extension are dropped, so the result is a bare name for the current
// folder. "holiday photo.jpeg" becomes HOLIDAY_.PCX: upper-cased, the space replaced, cut at 8.
std::string DefaultOutputName(const std::string& inputPath, ConvertFormat format) {
  std::string stem = std::filesystem::path(inputPath).stem().string();
  std::string name;
  for (unsigned char c : stem) {
    if (name.size() == 8) break;
    // Letters, digits and the punctuation DOS allows in a name; anything else becomes '_'.
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::strchr("_-!#$%&'()@^`{}~", c) != nullptr;
    // strchr also finds the string's closing zero, hence the separate test for c. A UTF-8 letter
    // of several bytes turns into one '_' per byte.
    name.push_back(ok && c != 0 ? static_cast<char>(c) : '_');
  }
  if (name.empty()) name = "PICTURE";
  return name + (format == ConvertFormat::Pcx ? ".PCX" : ".SCR");
}
