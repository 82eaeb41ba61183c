// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// mirako-convert beside ImageMagick doing the same job (resize to 640 x 350, Floyd-Steinberg
// onto the EGA palette), both as whole processes started afresh for every run, on real photos:
// a freely licensed photo from a Debian package enlarged with grain to 3, 12 and 48 megapixels
// (about 3 bits a pixel, as camera JPEGs are) and a 12-megapixel PNG, made once per run in a
// temporary folder by scripts/bench-convert.sh. ImageMagick runs plain and, for JPEG, with its
// scaled decode (-define jpeg:size= before the input). Wall-clock times throughout. The stage
// benchmarks below them run in process.
#if defined(MIRAKO_HAVE_CONVERT)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "photos/convert_image.hpp"
#include "photos/load_image.hpp"

namespace {

namespace fs = std::filesystem;

struct TempPhotos {
  fs::path Dir;
  bool Made = false;
  TempPhotos() {
    Dir = fs::temp_directory_path() / ("mirako-bench-convert-" + std::to_string(getpid()));
    std::string cmd = std::string("'") + MIRAKO_SOURCE_DIR +
                      "/scripts/bench-convert.sh' --make-photos '" + Dir.string() +
                      "' >/dev/null 2>&1";
    Made = std::system(cmd.c_str()) == 0 && fs::exists(Dir / "p48.jpg");
  }
  ~TempPhotos() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

const TempPhotos& Photos() {
  static const TempPhotos photos;
  return photos;
}

enum class Side { Mirako, MirakoScr, ImageMagick, ImageMagickJpegSize };

void BM_ConvertProcess(benchmark::State& state, const char* photo, Side side) {
  const TempPhotos& photos = Photos();
  if (!photos.Made) {
    state.SkipWithError("the photos could not be made (apt-get download palapeli-data, convert)");
    return;
  }
  std::string in = "'" + (photos.Dir / photo).string() + "'";
  std::string remap = " -resize '640x350!' -dither FloydSteinberg -remap '" +
                      (photos.Dir / "EGA16.png").string() + "' '" +
                      (photos.Dir / "im.pcx").string() + "'";
  std::string cmd;
  switch (side) {
    case Side::Mirako:
    case Side::MirakoScr:
      cmd = std::string("'") + MIRAKO_CONVERT_TOOL + "' " + in + " -o '" +
            (photos.Dir / "OUT.PCX").string() + "' --force" +
            (side == Side::MirakoScr ? " --format scr" : "");
      break;
    case Side::ImageMagick:
      cmd = "convert " + in + remap;
      break;
    case Side::ImageMagickJpegSize:
      cmd = "convert -define jpeg:size=1280x960 " + in + remap;
      break;
  }
  cmd = "exec " + cmd + " >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError(("failed: " + cmd).c_str());
      break;
    }
  }
}

// Where the converter's time goes, in process.
void BM_ConvertStage_Decode12MpJpeg(benchmark::State& state) {
  if (!Photos().Made) {
    state.SkipWithError("the photos could not be made");
    return;
  }
  std::string path = (Photos().Dir / "p12.jpg").string();
  for (auto _ : state) {
    std::vector<float> linear;
    LoadImageForEga(path, ConvertFitMode::Fill, linear);
    benchmark::DoNotOptimize(linear.data());
  }
}

std::vector<float> Linear12Mp() {
  std::vector<float> linear;
  if (Photos().Made)
    LoadImageForEga((Photos().Dir / "p12.jpg").string(), ConvertFitMode::Fill, linear);
  if (linear.empty()) linear.assign(640 * 350 * 3, 0.5f);
  return linear;
}

void BM_ConvertStage_DitherStandard(benchmark::State& state) {
  std::vector<float> linear = Linear12Mp();
  std::vector<uint8_t> idx(640 * 350);
  uint8_t palette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (auto _ : state) {
    DitherToPalette(linear.data(), palette, ConvertDither::Diffusion, idx.data());
    benchmark::DoNotOptimize(idx.data());
  }
}

void BM_ConvertStage_ChoosePalette(benchmark::State& state) {
  std::vector<float> linear = Linear12Mp();
  uint8_t palette[16];
  for (auto _ : state) {
    ChoosePalette(linear.data(), ConvertDither::Diffusion, palette);
    benchmark::DoNotOptimize(palette);
  }
}

}  // namespace

#define MIRAKO_CONVERT_BENCH(name, photo, side)           \
  BENCHMARK_CAPTURE(BM_ConvertProcess, name, photo, side) \
      ->Unit(benchmark::kMillisecond)                     \
      ->UseRealTime()
MIRAKO_CONVERT_BENCH(Jpeg3Mp_Mirako, "p3.jpg", Side::Mirako);
MIRAKO_CONVERT_BENCH(Jpeg3Mp_ImageMagick, "p3.jpg", Side::ImageMagick);
MIRAKO_CONVERT_BENCH(Jpeg3Mp_ImageMagickJpegSize, "p3.jpg", Side::ImageMagickJpegSize);
MIRAKO_CONVERT_BENCH(Jpeg12Mp_Mirako, "p12.jpg", Side::Mirako);
MIRAKO_CONVERT_BENCH(Jpeg12Mp_MirakoScr, "p12.jpg", Side::MirakoScr);
MIRAKO_CONVERT_BENCH(Jpeg12Mp_ImageMagick, "p12.jpg", Side::ImageMagick);
MIRAKO_CONVERT_BENCH(Jpeg12Mp_ImageMagickJpegSize, "p12.jpg", Side::ImageMagickJpegSize);
MIRAKO_CONVERT_BENCH(Jpeg48Mp_Mirako, "p48.jpg", Side::Mirako);
MIRAKO_CONVERT_BENCH(Jpeg48Mp_ImageMagick, "p48.jpg", Side::ImageMagick);
MIRAKO_CONVERT_BENCH(Jpeg48Mp_ImageMagickJpegSize, "p48.jpg", Side::ImageMagickJpegSize);
MIRAKO_CONVERT_BENCH(Png12Mp_Mirako, "p12.png", Side::Mirako);
MIRAKO_CONVERT_BENCH(Png12Mp_ImageMagick, "p12.png", Side::ImageMagick);
BENCHMARK(BM_ConvertStage_Decode12MpJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertStage_DitherStandard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertStage_ChoosePalette)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
