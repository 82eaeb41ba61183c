// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Separable resampling: a windowed sinc when shrinking (widened by the scale, so every source
// pixel counts) and a Mitchell cubic when enlarging. Each source row is filtered across as it
// arrives and added into the output rows it feeds, so memory does not grow with the source.
#include "photos/resample.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/ega.hpp"

namespace {

constexpr int W = EgaWidth;
constexpr int H = EgaHeight;

double Sinc(double x) {
  if (std::fabs(x) < 1e-9) return 1.0;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}
double Lanczos3(double x) { return std::fabs(x) < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0; }
double Mitchell(double x) {
  constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
  x = std::fabs(x);
  if (x < 1.0)
    return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6.0;
  if (x < 2.0)
    return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x +
            (8 * B + 24 * C)) /
           6.0;
  return 0.0;
}

// Four floats handled as one (SSE on x86, plain code where there is no vector unit).
typedef float Float4 __attribute__((vector_size(16)));
inline Float4 Load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

struct LinearTable {
  float Of[256];
  LinearTable() {
    for (int i = 0; i < 256; ++i) Of[i] = SrgbToLinear(static_cast<uint8_t>(i));
  }
};
const float* ToLinear() {
  static const LinearTable table;
  return table.Of;
}

}  // namespace

// Output sample i covers source [start + i * step, start + (i + 1) * step]. Taps outside the
// source clamp to the edge pixel (edge) or count as black (letterbox).
EgaResampler::Taps EgaResampler::MakeTaps(int outCount, int srcCount, double start, double step,
                                          bool blackOutside) {
  Taps taps;
  double widen = std::max(1.0, step);
  bool shrink = step > 1.0;
  double radius = (shrink ? 3.0 : 2.0) * widen;
  taps.Lowest = srcCount;
  std::vector<double> w, folded;
  for (int i = 0; i < outCount; ++i) {
    double centre = start + (i + 0.5) * step;
    int lo = static_cast<int>(std::floor(centre - radius));
    int hi = static_cast<int>(std::ceil(centre + radius));
    w.assign(static_cast<size_t>(hi - lo + 1), 0.0);
    double sum = 0;
    for (int k = lo; k <= hi; ++k) {
      double x = (k + 0.5 - centre) / widen;
      double v = shrink ? Lanczos3(x) : Mitchell(x);
      w[static_cast<size_t>(k - lo)] = v;
      sum += v;
    }
    // Fold onto the source range.
    int first = std::clamp(lo, 0, srcCount - 1);
    int last = std::clamp(hi, 0, srcCount - 1);
    folded.assign(static_cast<size_t>(last - first + 1), 0.0);
    for (int k = lo; k <= hi; ++k) {
      double v = sum != 0 ? w[static_cast<size_t>(k - lo)] / sum : 0;
      if ((k < 0 || k >= srcCount) && blackOutside) continue;
      folded[static_cast<size_t>(std::clamp(k, 0, srcCount - 1) - first)] += v;
    }
    // Trim zero ends so fully black outputs read nothing.
    int a = 0, b = static_cast<int>(folded.size()) - 1;
    while (a <= b && folded[static_cast<size_t>(a)] == 0) ++a;
    while (b >= a && folded[static_cast<size_t>(b)] == 0) --b;
    taps.First.push_back(first + a);
    taps.Count.push_back(b >= a ? b - a + 1 : 0);
    taps.Offset.push_back(static_cast<int>(taps.Weights.size()));
    for (int k = a; k <= b; ++k)
      taps.Weights.push_back(static_cast<float>(folded[static_cast<size_t>(k)]));
    if (b >= a) {
      taps.Lowest = std::min(taps.Lowest, first + a);
      taps.Highest = std::max(taps.Highest, first + b);
    }
  }
  return taps;
}

EgaResampler::EgaResampler(int width, int height, ConvertFitMode fit)
    : Width_(std::max(width, 1)), Height_(std::max(height, 1)) {
  Out_.assign(static_cast<size_t>(W) * H * 3, 0.0f);
  if (Width_ == W && Height_ == H) {
    Exact_ = true;
    FirstRow_ = 0;
    LastRow_ = H - 1;
    FirstColumn_ = 0;
    LastColumn_ = W - 1;
    return;
  }
  // The 640 x 350 screen is 4:3 on the monitor; pick the 4:3 region of the source it shows.
  const int sw = Width_, sh = Height_;
  double aspect = static_cast<double>(sw) / sh;
  bool wide = aspect > 4.0 / 3.0;
  bool letterbox = fit == ConvertFitMode::Fit;
  double rw, rh;
  if (wide != letterbox) {  // fill a wide picture, or fit a tall one: the height sets the region
    rh = sh;
    rw = sh * 4.0 / 3.0;
  } else {
    rw = sw;
    rh = sw * 3.0 / 4.0;
  }
  double rx = (sw - rw) / 2, ry = (sh - rh) / 2;
  Tx_ = MakeTaps(W, sw, rx, rw / W, letterbox);
  Ty_ = MakeTaps(H, sh, ry, rh / H, letterbox);
  if (Tx_.Highest < Tx_.Lowest || Ty_.Highest < Ty_.Lowest) return;  // all black
  FirstRow_ = Ty_.Lowest;
  LastRow_ = Ty_.Highest;
  FirstColumn_ = Tx_.Lowest;
  LastColumn_ = Tx_.Highest;

  // Invert the vertical taps: for each source row, the output rows it feeds, in rising order,
  // so every output row sums its sources in the same order as a direct gather would.
  int rows = LastRow_ - FirstRow_ + 1;
  std::vector<int> count(static_cast<size_t>(rows) + 1, 0);
  for (int y = 0; y < H; ++y)
    for (int k = 0; k < Ty_.Count[y]; ++k)
      ++count[static_cast<size_t>(Ty_.First[y] + k - FirstRow_)];
  FeedStart_.assign(static_cast<size_t>(rows) + 1, 0);
  for (int r = 0; r < rows; ++r)
    FeedStart_[static_cast<size_t>(r) + 1] =
        FeedStart_[static_cast<size_t>(r)] + count[static_cast<size_t>(r)];
  FeedRow_.resize(static_cast<size_t>(FeedStart_.back()));
  FeedWeight_.resize(FeedRow_.size());
  std::vector<int> fill(FeedStart_.begin(), FeedStart_.end() - 1);
  for (int y = 0; y < H; ++y) {
    const float* wts = &Ty_.Weights[static_cast<size_t>(Ty_.Offset[y])];
    for (int k = 0; k < Ty_.Count[y]; ++k) {
      int at = fill[static_cast<size_t>(Ty_.First[y] + k - FirstRow_)]++;
      FeedRow_[static_cast<size_t>(at)] = y;
      FeedWeight_[static_cast<size_t>(at)] = wts[k];
    }
  }
  Line_.resize(static_cast<size_t>(LastColumn_ - FirstColumn_ + 1) * 4);
  Mid_.resize(static_cast<size_t>(W) * 3);
}

void EgaResampler::AddRow(int y, const uint8_t* rgb, int x0) {
  if (y < FirstRow_ || y > LastRow_ || x0 > FirstColumn_) return;
  const float* lut = ToLinear();
  if (Exact_) {
    float* dst = &Out_[static_cast<size_t>(y) * W * 3];
    for (int i = 0; i < W * 3; ++i) dst[i] = lut[rgb[i]];
    return;
  }
  // Across: the row in linear light, a pixel to a 4-float lane set (the fourth unused), then
  // each output column's taps; every channel sums its taps in the same order as one at a time.
  const uint8_t* src = rgb + static_cast<size_t>(FirstColumn_ - x0) * 3;
  size_t pixels = Line_.size() / 4;
  for (size_t i = 0; i < pixels; ++i) {
    Line_[i * 4] = lut[src[i * 3]];
    Line_[i * 4 + 1] = lut[src[i * 3 + 1]];
    Line_[i * 4 + 2] = lut[src[i * 3 + 2]];
    Line_[i * 4 + 3] = 0.0f;
  }
  // Four output columns at a time: each keeps its own order of sums, but the four chains of
  // additions run side by side instead of each waiting on the one before.
  static_assert(W % 4 == 0);
  for (int x = 0; x < W; x += 4) {
    const float* wts[4];
    const float* s[4];
    int count[4];
    for (int j = 0; j < 4; ++j) {
      wts[j] = &Tx_.Weights[static_cast<size_t>(Tx_.Offset[x + j])];
      s[j] = &Line_[static_cast<size_t>(Tx_.First[x + j] - FirstColumn_) * 4];
      count[j] = Tx_.Count[x + j];
    }
    int common = std::min(std::min(count[0], count[1]), std::min(count[2], count[3]));
    Float4 acc[4] = {};
    for (int k = 0; k < common; ++k) {
      acc[0] += wts[0][k] * Load4(s[0] + k * 4);
      acc[1] += wts[1][k] * Load4(s[1] + k * 4);
      acc[2] += wts[2][k] * Load4(s[2] + k * 4);
      acc[3] += wts[3][k] * Load4(s[3] + k * 4);
    }
    for (int j = 0; j < 4; ++j) {
      for (int k = common; k < count[j]; ++k) acc[j] += wts[j][k] * Load4(s[j] + k * 4);
      float* mid = &Mid_[static_cast<size_t>(x + j) * 3];
      mid[0] = acc[j][0];
      mid[1] = acc[j][1];
      mid[2] = acc[j][2];
    }
  }
  // Down: into every output row this source row feeds.
  size_t row = static_cast<size_t>(y - FirstRow_);
  for (int f = FeedStart_[row]; f < FeedStart_[row + 1]; ++f) {
    float* dst = &Out_[static_cast<size_t>(FeedRow_[static_cast<size_t>(f)]) * W * 3];
    float wk = FeedWeight_[static_cast<size_t>(f)];
    const float* mid = Mid_.data();
    for (int i = 0; i < W * 3; i += 4) Store4(dst + i, Load4(dst + i) + wk * Load4(mid + i));
  }
}

std::vector<float> EgaResampler::Finish() {
  if (!Exact_)
    for (float& v : Out_) v = std::clamp(v, 0.0f, 1.0f);
  return std::move(Out_);
}

std::vector<float> ResampleToEga(const RgbImage& source, ConvertFitMode fit) {
  const int sw = source.Width, sh = source.Height;
  if (sw <= 0 || sh <= 0 || source.Pixels.size() < static_cast<size_t>(sw) * sh * 3)
    return std::vector<float>(static_cast<size_t>(W) * H * 3, 0.0f);
  EgaResampler resampler(sw, sh, fit);
  for (int y = resampler.FirstRow(); y <= resampler.LastRow(); ++y)
    resampler.AddRow(y, &source.Pixels[static_cast<size_t>(y) * sw * 3]);
  return resampler.Finish();
}
