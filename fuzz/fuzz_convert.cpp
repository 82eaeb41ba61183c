// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The conversion itself on random small pictures: the resampling, the dithering, the PCX bytes
// and the SCR palette choice. The first bytes pick the size (1 to 64 a side), the fit, the
// dithering and the format; the rest are the pixels, repeated to fill. Besides the sanitizers'
// checks: the file bytes are made, and an SCR palette is 16 different EGA colours, darkest first
// and brightest last, with the cursor frame's colour between them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "photos/convert_image.hpp"

namespace {
void Check(bool ok, int line) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_convert.cpp:%d: check failed\n", line);
    std::abort();
  }
}
#define Require(ok) Check((ok), __LINE__)

double Luminance(uint8_t v) {
  // The EGA colour's channels: two bits each, the high one in the low three bits.
  auto level = [&](int hi, int lo) { return ((v >> hi) & 1) * 2 + ((v >> lo) & 1); };
  const double lin[4] = {0.0, 0.0908, 0.4020, 1.0};
  return 0.2126 * lin[level(2, 5)] + 0.7152 * lin[level(1, 4)] + 0.0722 * lin[level(0, 3)];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  RgbImage image;
  image.Width = data[0] % 64 + 1;
  image.Height = data[1] % 64 + 1;
  ConvertOptions options;
  options.Fit = data[2] & 1 ? ConvertFitMode::Fit : ConvertFitMode::Fill;
  options.Dither = (data[2] >> 1) % 3 == 0   ? ConvertDither::Diffusion
                   : (data[2] >> 1) % 3 == 1 ? ConvertDither::Ordered
                                             : ConvertDither::None;
  options.Format = data[3] & 1 ? ConvertFormat::Scr : ConvertFormat::Pcx;
  const uint8_t* pixels = data + 4;
  size_t count = size - 4;
  image.Pixels.resize(static_cast<size_t>(image.Width) * image.Height * 3);
  for (size_t i = 0; i < image.Pixels.size(); ++i)
    image.Pixels[i] = count > 0 ? pixels[i % count] : 0;
  EgaImage ega = ConvertToEga(image, options);
  Require(ega.Indices.size() == 640u * 350u);
  for (uint8_t i : ega.Indices) Require(i < 16);
  Require(!EncodeEgaImage(ega, options.Format).empty());
  if (options.Format == ConvertFormat::Scr) {
    std::vector<uint8_t> colours(ega.Palette, ega.Palette + 16);
    for (uint8_t v : colours) Require(v < 64);
    std::sort(colours.begin(), colours.end());
    Require(std::unique(colours.begin(), colours.end()) == colours.end());
    for (int i = 0; i < 16; ++i) {
      Require(Luminance(ega.Palette[0]) <= Luminance(ega.Palette[i]));
      Require(Luminance(ega.Palette[15]) >= Luminance(ega.Palette[i]));
    }
    Require(ega.Palette[14] != ega.Palette[0] && ega.Palette[14] != ega.Palette[15]);
  }
  return 0;
}
