// mirako-convert on a 12-megapixel photo, file to file, beside ImageMagick doing the same job
// (resize to 640 x 350, Floyd-Steinberg onto the EGA palette) as a subprocess in the same run.
// Wall-clock times throughout, since the ImageMagick work happens in another process.
#if defined(MIRAKO_HAVE_CONVERT) && defined(MIRAKO_HAVE_SDL_IMAGE)
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "convert_image.hpp"
#include "convert_tool.hpp"
#include "load_image.hpp"

namespace {

namespace fs = std::filesystem;

// A 4000 x 3000 JPEG with smooth light, texture and edges, made once per run.
struct TempPhoto {
  fs::path File;
  ~TempPhoto() {
    std::error_code ec;
    if (!File.empty()) fs::remove_all(File.parent_path(), ec);
  }
};

const fs::path& Photo() {
  static TempPhoto photo{[] {
    fs::path dir = fs::temp_directory_path() / ("mirako-bench-convert-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const int w = 4000, h = 3000;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < h; ++y) {
      uint8_t* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
      for (int x = 0; x < w; ++x) {
        double u = x / double(w), v = y / double(h);
        double texture =
            0.5 + 0.5 * std::sin(x * 0.05 + std::sin(y * 0.013) * 6) * std::cos(y * 0.031);
        double disc = (u - 0.6) * (u - 0.6) + (v - 0.45) * (v - 0.45) < 0.04 ? 1.0 : 0.0;
        row[x * 3] = static_cast<uint8_t>(
            std::clamp(255 * (0.25 + 0.5 * u + 0.2 * texture * v), 0.0, 255.0));
        row[x * 3 + 1] =
            static_cast<uint8_t>(std::clamp(255 * (0.2 + 0.4 * v + 0.35 * disc), 0.0, 255.0));
        row[x * 3 + 2] =
            static_cast<uint8_t>(std::clamp(255 * (0.6 - 0.4 * u + 0.3 * texture), 0.0, 255.0));
      }
    }
    fs::path file = dir / "photo.jpg";
    IMG_SaveJPG(s, file.c_str(), 90);
    SDL_FreeSurface(s);
    // The standard EGA palette for ImageMagick's -remap.
    std::string cmd = "convert";
    for (const char* c :
         {"000000", "0000AA", "00AA00", "00AAAA", "AA0000", "AA00AA", "AA5500", "AAAAAA", "555555",
          "5555FF", "55FF55", "55FFFF", "FF5555", "FF55FF", "FFFF55", "FFFFFF"})
      cmd += std::string(" xc:'#") + c + "'";
    cmd += " +append '" + (dir / "ega16.png").string() + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) fs::remove(dir / "ega16.png");
    return file;
  }()};
  return photo.File;
}

void ConvertPhoto(benchmark::State& state, const char* format) {
  const fs::path& photo = Photo();
  std::string out = (photo.parent_path() / (std::string("OUT.") + format)).string();
  std::ostringstream err;
  for (auto _ : state) {
    int status = RunConvert({photo.string(), "-o", out, "--format", format, "--force"}, err);
    if (status != 0) state.SkipWithError(err.str().c_str());
  }
}

void BM_Convert12MpPcx_Mirako(benchmark::State& state) { ConvertPhoto(state, "pcx"); }
void BM_Convert12MpScr_Mirako(benchmark::State& state) { ConvertPhoto(state, "scr"); }

void BM_Convert12MpPcx_ImageMagick(benchmark::State& state) {
  const fs::path& photo = Photo();
  fs::path dir = photo.parent_path();
  if (!fs::exists(dir / "ega16.png")) {
    state.SkipWithError("ImageMagick's convert is not installed");
    return;
  }
  std::string cmd = "convert '" + photo.string() +
                    "' -resize '640x350!' -dither FloydSteinberg -remap '" +
                    (dir / "ega16.png").string() + "' '" + (dir / "im.pcx").string() + "'";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("convert failed");
  }
}

// Where the converter's time goes.
void BM_Convert12MpStage_Decode(benchmark::State& state) {
  for (auto _ : state) {
    RgbImage image;
    LoadImageFile(Photo().string(), image);
    benchmark::DoNotOptimize(image.Pixels.data());
  }
}

void BM_Convert12MpStage_Resample(benchmark::State& state) {
  RgbImage image;
  LoadImageFile(Photo().string(), image);
  for (auto _ : state) benchmark::DoNotOptimize(ResampleToEga(image, ConvertFitMode::Fill).data());
}

void BM_ConvertStage_DitherStandard(benchmark::State& state) {
  RgbImage image;
  LoadImageFile(Photo().string(), image);
  std::vector<float> linear = ResampleToEga(image, ConvertFitMode::Fill);
  std::vector<uint8_t> idx(640 * 350);
  uint8_t palette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (auto _ : state) {
    DitherToPalette(linear.data(), palette, ConvertDither::Diffusion, idx.data());
    benchmark::DoNotOptimize(idx.data());
  }
}

void BM_ConvertStage_ChoosePalette(benchmark::State& state) {
  RgbImage image;
  LoadImageFile(Photo().string(), image);
  std::vector<float> linear = ResampleToEga(image, ConvertFitMode::Fill);
  uint8_t palette[16];
  for (auto _ : state) {
    ChoosePalette(linear.data(), ConvertDither::Diffusion, palette);
    benchmark::DoNotOptimize(palette);
  }
}

}  // namespace

BENCHMARK(BM_Convert12MpPcx_Mirako)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convert12MpPcx_ImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convert12MpScr_Mirako)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convert12MpStage_Decode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convert12MpStage_Resample)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertStage_DitherStandard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertStage_ChoosePalette)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
