// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The picture readers side by side: ReadPcx against SDL2_image's loader on the same bytes in
// memory (apart, and taking turns in one loop for their ratio) and against a plain copy of the
// 112,000 bytes it produces; ReadScr compressed and raw against ReadPcx on the same picture read
// from files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pictures/pcx.hpp"
#include "pictures/picture_files.hpp"
#include "pictures/scr.hpp"
#include "platform/ega.hpp"
#include "platform/graphics.hpp"

#ifdef MIRAKO_HAVE_SDL_IMAGE
#include <SDL.h>
#include <SDL_image.h>
#endif

namespace {
// A photo-like picture: a synthetic landscape error-diffused (Floyd-Steinberg) into the 16
// standard colours, so that, as in a scanned photo, few plane bytes repeat.
std::vector<uint8_t> PhotoIndices() {
  std::vector<float> rgb(640 * 350 * 3);
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      float* p = &rgb[(y * 640 + x) * 3];
      float horizon = 190 + 25 * std::sin(x / 53.0f) + 12 * std::sin(x / 17.0f + 1.0f);
      if (y < horizon) {  // sky, brighter towards the sun
        float d = std::hypot(x - 470.0f, y - 80.0f);
        float sun = d < 40 ? 1.0f : 40.0f / d;
        p[0] = 0.25f + 0.75f * sun;
        p[1] = 0.45f + 0.5f * sun;
        p[2] = 0.95f - 0.3f * sun;
      } else {  // fields and a lake
        float t = (y - horizon) / (350 - horizon);
        bool lake = std::hypot((x - 200) / 2.5f, y - 290.0f) < 50;
        p[0] = lake ? 0.1f : 0.35f + 0.3f * std::sin(x / 9.0f + y / 5.0f) * t;
        p[1] = lake ? 0.3f + 0.2f * t : 0.55f - 0.25f * t;
        p[2] = lake ? 0.7f : 0.15f;
      }
    }
  }
  std::vector<uint8_t> out(640 * 350);
  float pal[16][3];
  for (int i = 0; i < 16; ++i) {
    uint32_t c = EgaRgb(StandardEgaPalette[i]);
    pal[i][0] = (c >> 16 & 255) / 255.0f;
    pal[i][1] = (c >> 8 & 255) / 255.0f;
    pal[i][2] = (c & 255) / 255.0f;
  }
  auto spread = [&](int x, int y, const float* e, float w) {
    if (x < 0 || x >= 640 || y >= 350) return;
    for (int k = 0; k < 3; ++k) rgb[(y * 640 + x) * 3 + k] += e[k] * w;
  };
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      float* p = &rgb[(y * 640 + x) * 3];
      int best = 0;
      float bestD = 1e9f;
      for (int i = 0; i < 16; ++i) {
        float d = 0;
        for (int k = 0; k < 3; ++k) d += (p[k] - pal[i][k]) * (p[k] - pal[i][k]);
        if (d < bestD) bestD = d, best = i;
      }
      out[y * 640 + x] = static_cast<uint8_t>(best);
      float e[3] = {p[0] - pal[best][0], p[1] - pal[best][1], p[2] - pal[best][2]};
      spread(x + 1, y, e, 7 / 16.0f);
      spread(x - 1, y + 1, e, 3 / 16.0f);
      spread(x, y + 1, e, 5 / 16.0f);
      spread(x + 1, y + 1, e, 1 / 16.0f);
    }
  }
  return out;
}

struct PhotoFiles {
  std::vector<uint8_t> Pcx, ScrRaw, ScrCompressed;
  std::string Dir;
  PhotoFiles() {
    std::vector<uint8_t> indices = PhotoIndices();
    auto picture = std::make_unique<PlanarPicture>();
    PlanarFromIndices(indices.data(), *picture);
    Pcx = EncodePcx(*picture);
    ScrRaw = EncodeScrRaw(*picture);
    ScrCompressed = EncodeScrCompressed(*picture);
    std::string tmpl = (std::filesystem::temp_directory_path() / "mirako-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) Dir = tmpl;
    Write("FOTO.PCX", Pcx);
    Write("FOTO.SCR", ScrCompressed);
    Write("FOTORA.SCR", ScrRaw);
  }
  ~PhotoFiles() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  void Write(const char* name, const std::vector<uint8_t>& bytes) const {
    FILE* f = std::fopen((Dir + "/" + name).c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

const PhotoFiles& Photo() {
  static PhotoFiles files;
  return files;
}

// The readers open files in the current directory: the benchmark's folder for its run.
struct InPhotoDir {
  std::filesystem::path Old = std::filesystem::current_path();
  InPhotoDir() { std::filesystem::current_path(Photo().Dir); }
  ~InPhotoDir() { std::filesystem::current_path(Old); }
};

void BM_ReadPcxFromMemory(benchmark::State& state) {
  GraphReset();
  const std::vector<uint8_t>& pcx = Photo().Pcx;
  for (auto _ : state) {
    if (ReadPcxBytes(pcx.data(), pcx.size()) != PcxLoaded) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(Ega.Planes[3][27999]);
  }
  state.SetLabel(std::to_string(pcx.size()) + " bytes of PCX");
}
BENCHMARK(BM_ReadPcxFromMemory)->Unit(benchmark::kMicrosecond);

#ifdef MIRAKO_HAVE_SDL_IMAGE
// SDL2_image as a program would use it: IMG_Load_RW on the bytes in memory, which recognises the
// format and loads the picture into an 8-bit surface.
SDL_Surface* SdlImageLoad(const std::vector<uint8_t>& bytes) {
  return IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
}

void BM_SdlImageLoadPcx(benchmark::State& state) {
  const std::vector<uint8_t>& pcx = Photo().Pcx;
  for (auto _ : state) {
    SDL_Surface* s = SdlImageLoad(pcx);
    if (!s) {
      state.SkipWithError("SDL2_image could not load the picture");
      break;
    }
    benchmark::DoNotOptimize(s->pixels);
    SDL_FreeSurface(s);
  }
}
BENCHMARK(BM_SdlImageLoadPcx)->Unit(benchmark::kMicrosecond);

// The two side by side in one loop, taking turns, so that both meet the same state of the
// machine: each one's time a picture and SDL2_image's time over ours. Freeing SDL2_image's
// surface is left out of its time.
void BM_ReadPcxAgainstSdlImage(benchmark::State& state) {
  GraphReset();
  const std::vector<uint8_t>& pcx = Photo().Pcx;
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    PcxResult r = ReadPcxBytes(pcx.data(), pcx.size());
    benchmark::DoNotOptimize(Ega.Planes[3][27999]);
    Clock::time_point t1 = Clock::now();
    SDL_Surface* s = SdlImageLoad(pcx);
    Clock::time_point t2 = Clock::now();
    if (r != PcxLoaded || !s) {
      state.SkipWithError("a picture did not load");
      break;
    }
    benchmark::DoNotOptimize(s->pixels);
    SDL_FreeSurface(s);
    ours += t1 - t0;
    theirs += t2 - t1;
  }
  if (state.iterations() == 0 || ours.count() == 0) return;
  auto perPicture = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / double(state.iterations());
  };
  state.counters["ReadPcx_us"] = perPicture(ours);
  state.counters["SDL2_image_us"] = perPicture(theirs);
  state.counters["ratio"] = double(theirs.count()) / double(ours.count());
}
BENCHMARK(BM_ReadPcxAgainstSdlImage)->Unit(benchmark::kMicrosecond);
#endif

void BM_Memcpy112000(benchmark::State& state) {
  static uint8_t from[112000], to[112000];
  std::memset(from, 0x5A, sizeof from);
  for (auto _ : state) {
    benchmark::DoNotOptimize(from);
    std::memcpy(to, from, sizeof to);
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy112000)->Unit(benchmark::kMicrosecond);

// The same picture as files, each read the way the program reads it.
void BM_ReadPcxFile(benchmark::State& state) {
  GraphReset();
  InPhotoDir dir;
  for (auto _ : state) {
    if (ReadPcx("FOTO") != PcxLoaded) state.SkipWithError("not loaded");
  }
  state.SetLabel(std::to_string(Photo().Pcx.size()) + " bytes");
}
BENCHMARK(BM_ReadPcxFile)->Unit(benchmark::kMicrosecond);

void BM_ReadScrCompressedFile(benchmark::State& state) {
  GraphReset();
  InPhotoDir dir;
  if (Photo().ScrCompressed.empty()) state.SkipWithError("picture does not compress");
  for (auto _ : state) {
    if (ReadScr("FOTO", 0) != ScrLoaded) state.SkipWithError("not loaded");
  }
  state.SetLabel(std::to_string(Photo().ScrCompressed.size()) + " bytes");
}
BENCHMARK(BM_ReadScrCompressedFile)->Unit(benchmark::kMicrosecond);

void BM_ReadScrRawFile(benchmark::State& state) {
  GraphReset();
  InPhotoDir dir;
  for (auto _ : state) {
    if (ReadScr("FOTORA", 0) != ScrLoaded) state.SkipWithError("not loaded");
  }
  state.SetLabel(std::to_string(Photo().ScrRaw.size()) + " bytes");
}
BENCHMARK(BM_ReadScrRawFile)->Unit(benchmark::kMicrosecond);
}  // namespace
