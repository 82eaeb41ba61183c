// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The converter's image processing. Everything between decoding and the file writers works in
// linear light: that is where averaging and error diffusion give the tones the eye sees.
#include "photos/convert_image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "photos/utf8_path.hpp"
#include "pictures/picture_files.hpp"
#include "platform/ega.hpp"

namespace {

constexpr int W = EgaWidth;
constexpr int H = EgaHeight;
constexpr int N = W * H;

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
const Lut& Tables() {
  static const Lut lut;
  return lut;
}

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
  float GammaR[16], GammaG[16], GammaB[16];  // the same, a channel at a time for Nearest
  Rgb Low, High;                             // per-channel range of the palette in linear light
};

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

void DitherRegion(const float* linear, int stride, int w, int h, const PaletteColours& p,
                  ConvertDither dither, uint8_t* out, int outStride) {
  if (dither == ConvertDither::Diffusion)
    DiffuseRegion(linear, stride, w, h, p, out, outStride);
  else
    PointRegion(linear, stride, w, h, p, dither == ConvertDither::Ordered, out, outStride);
}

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
const Kernel& FullSizeBlur() {
  static const Kernel kernel(1.5, 4);
  return kernel;
}

double RegionError(const float* linear, int stride, int w, int h, const PaletteColours& p,
                   const uint8_t* idx, int idxStride, const Kernel& kernel, const float* weights) {
  const int R = kernel.Radius;
  const float* K = kernel.K.data() + R;  // K[-R] .. K[R], symmetric
  const int pw = w + 2 * R;
  // Reused between calls: the palette search measures the same small picture many times. One
  // plane a channel, rows padded with their edge values, so the blur's loops run straight
  // along x.
  thread_local std::vector<float> diff, across, column;
  diff.resize(static_cast<size_t>(pw) * h * 3);
  across.resize(static_cast<size_t>(w) * h * 3);
  column.resize(static_cast<size_t>(w));
  const size_t plane = static_cast<size_t>(pw) * h;
  for (int y = 0; y < h; ++y) {
    const float* s = linear + static_cast<size_t>(y) * stride * 3;
    const uint8_t* row = idx + static_cast<size_t>(y) * idxStride;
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

// Weights that turn a blurred error in linear light into one in sRGB terms, as the eye ranks
// it (an error in the shadows counts more than the same light in the highlights): the square
// of the sRGB curve's slope at the blurred picture's own value, one plane a channel.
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
        v = std::max(v, 0.0031308f);
        float slope = 1.055f / 2.4f * std::pow(v, 1.0f / 2.4f - 1.0f);
        weights[(static_cast<size_t>(c) * h + y) * w + x] = slope * slope;
      }
  }
  return weights;
}

// Relative luminance and contrast ratio as WCAG defines them.
double Luminance(int v) {
  const Rgb& c = Colours().Linear[v & 63];
  return 0.2126 * c.R + 0.7152 * c.G + 0.0722 * c.B;
}

double ContrastOf(int a, int b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The menus write black (0) on white (15) and white on black; their text wants this much.
constexpr double kReadable = 7.0;

bool Readable(const std::vector<int>& colours) {
  auto [lo, hi] = std::minmax_element(colours.begin(), colours.end(),
                                      [](int a, int b) { return Luminance(a) < Luminance(b); });
  return ContrastOf(*lo, *hi) >= kReadable;
}

// Where the board's cursor frame goes: 3-pixel lines just inside each cell. At 800 pieces
// (32 x 25 cells) they run closest together and a colour's large areas hide most of a frame.
// For each cell, how many of a sample of its frame's pixels show each EGA colour: the nearest
// of the palette's colours, or without a palette the nearest of all 64.
constexpr int kFrameCols = 32, kFrameRows = 25;
struct FrameSamples {
  std::vector<uint16_t> Count;  // cell * 64 + EGA colour
  std::vector<int> Total;       // a cell's samples
};

// The EGA colour nearest in sRGB terms to a linear-light pixel. The 64 colours are every mix of
// four levels a channel, so it is the nearest level of each channel.
int NearestEga(const float* toGamma, const float* linear) {
  auto level = [&](float value) {
    return std::clamp(static_cast<int>(GammaAt(toGamma, value) * 3 + 0.5f), 0, 3);
  };
  int r = level(linear[0]), g = level(linear[1]), b = level(linear[2]);
  return (r >> 1) << 2 | (r & 1) << 5 | (g >> 1) << 1 | (g & 1) << 4 | (b >> 1) | (b & 1) << 3;
}

FrameSamples SampleFrames(const float* linear, const std::vector<int>* palette) {
  const EgaColours& ega = Colours();
  const float* toGamma = Tables().ToGamma;
  constexpr int CellW = W / kFrameCols, CellH = H / kFrameRows;
  FrameSamples f;
  f.Count.assign(kFrameCols * kFrameRows * 64, 0);
  f.Total.assign(kFrameCols * kFrameRows, 0);
  for (int y = 0; y < kFrameRows * CellH; ++y) {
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

// How well a colour makes the frame: whether it is more than one EGA step (a third of a
// channel's range) from each of the colours that together cover half the frames, then the
// largest share of one frame lying on colours within a step of it, then the share over all.
struct FrameFit {
  bool ClearOfLargeAreas = false;
  double Worst = 1, Overall = 1;
  bool Good() const { return ClearOfLargeAreas && Worst <= 0.35; }
  bool operator<(const FrameFit& o) const {
    if (ClearOfLargeAreas != o.ClearOfLargeAreas) return ClearOfLargeAreas;
    return Worst != o.Worst ? Worst < o.Worst : Overall < o.Overall;
  }
};

FrameFit FrameFitOf(int frame, const FrameSamples& samples) {
  const EgaColours& ega = Colours();
  int near[64], nearCount = 0;
  for (int v = 0; v < 64; ++v) {
    const Rgb& a = ega.Gamma[v];
    const Rgb& b = ega.Gamma[frame];
    float dr = a.R - b.R, dg = a.G - b.G, db = a.B - b.B;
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
  for (int k = 0; k < 64 && covered * 2 < all; ++k) {
    covered += shown[order[k]];
    if (std::find(near, near + nearCount, order[k]) != near + nearCount)
      fit.ClearOfLargeAreas = false;
  }
  return fit;
}

// Sorted darkest first (the first of equals the lower value).
void SortByBrightness(std::vector<int>& colours) {
  std::sort(colours.begin(), colours.end(), [](int a, int b) {
    double la = Luminance(a), lb = Luminance(b);
    return la != lb ? la < lb : a < b;
  });
}

// Whether colour is one of the palette's, other than its darkest and its brightest.
bool BetweenEnds(std::vector<int> colours, int colour) {
  SortByBrightness(colours);
  return std::find(colours.begin() + 1, colours.end() - 1, colour) != colours.end() - 1;
}

// The colour of the sampled palette, other than the darkest and the brightest, that makes the
// best frame.
int BestFrame(std::vector<int> colours, const FrameSamples& samples, FrameFit* fitOut = nullptr) {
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

// The game draws over every picture with fixed colour numbers: the menus in 0 and 15, the
// board's cursor frame in 14, the pointer in 14 outlined in 8. The order of an SCR palette is
// free (every order shows the same picture), so it is chosen for them: 0 the darkest colour, 15
// the brightest, 14 the colour least like the picture's large areas, 8 the one that stands out
// most against 14, and the rest by brightness. The standard colours keep the standard order. A
// frame colour already chosen is passed in.
void ArrangePalette(std::vector<int> chosen, const float* linear, uint8_t palette[16],
                    int frameColour = -1) {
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
  middle.erase(std::find(middle.begin(), middle.end(), frameColour));
  auto pointer = std::max_element(middle.begin(), middle.end(), [&](int a, int b) {
    return ContrastOf(a, frameColour) < ContrastOf(b, frameColour);
  });
  int pointerColour = *pointer;
  middle.erase(pointer);

  palette[0] = static_cast<uint8_t>(chosen.front());
  palette[15] = static_cast<uint8_t>(chosen.back());
  palette[14] = static_cast<uint8_t>(frameColour);
  palette[8] = static_cast<uint8_t>(pointerColour);
  size_t next = 0;
  for (int i = 1; i < 14; ++i)
    if (i != 8) palette[i] = static_cast<uint8_t>(middle[next++]);
}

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

float SrgbToLinear(uint8_t value) { return Tables().ToLinear[value]; }

float LinearToSrgb(float linear) {
  float c = std::clamp(linear, 0.0f, 1.0f);
  float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  return s * 255.0f;
}

void DitherToPalette(const float* linear, const uint8_t palette[16], ConvertDither dither,
                     uint8_t* indices) {
  DitherRegion(linear, W, W, H, PaletteOf(palette), dither, indices, W);
}

double DitheredError(const float* linear, const uint8_t palette[16], const uint8_t* indices) {
  std::vector<float> weights = SrgbWeights(linear, W, H, FullSizeBlur());
  return RegionError(linear, W, W, H, PaletteOf(palette), indices, W, FullSizeBlur(),
                     weights.data());
}

void ChoosePalette(const float* linear, ConvertDither dither, uint8_t palette[16]) {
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

EgaImage ConvertToEga(const RgbImage& source, const ConvertOptions& options) {
  return ConvertLinearToEga(ResampleToEga(source, options.Fit), options);
}

EgaImage ConvertLinearToEga(const std::vector<float>& linear, const ConvertOptions& options) {
  EgaImage image;
  image.Indices.assign(N, 0);
  if (options.Format == ConvertFormat::Scr)
    ChoosePalette(linear.data(), options.Dither, image.Palette);
  else
    std::memcpy(image.Palette, StandardEgaPalette, 16);
  DitherToPalette(linear.data(), image.Palette, options.Dither, image.Indices.data());
  return image;
}

std::vector<uint8_t> EncodeEgaImage(const EgaImage& image, ConvertFormat format) {
  if (image.Indices.size() != static_cast<size_t>(N)) return {};
  auto picture = std::make_unique<PlanarPicture>();
  PlanarFromIndices(image.Indices.data(), *picture);
  if (format == ConvertFormat::Pcx) return EncodePcx(*picture);
  std::memcpy(picture->Palette, image.Palette, 16);
  return EncodeScr(*picture);
}

std::string DefaultOutputName(const std::string& inputPath, ConvertFormat format) {
  std::string stem = Utf8Name(Utf8Path(inputPath).stem());
  std::string name;
  for (unsigned char c : stem) {
    if (name.size() == 8) break;
    // Letters, digits and the punctuation DOS allows in a name; anything else becomes '_'.
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::strchr("_-!#$%&'()@^`{}~", c) != nullptr;
    name.push_back(ok && c != 0 ? static_cast<char>(c) : '_');
  }
  if (name.empty()) name = "PICTURE";
  return name + (format == ConvertFormat::Pcx ? ".PCX" : ".SCR");
}
