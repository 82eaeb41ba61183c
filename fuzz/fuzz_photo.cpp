// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The converter's whole decode path on arbitrary file bytes: every format it accepts, through
// the same file it would open, under its own size and memory limits (photo.options caps what the
// fuzzer lets one allocation take, so a larger one is a finding). Besides the sanitizers' checks:
// a decoded photo always gives the full 640 x 350 picture, a refused one a reason.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "photos/load_image.hpp"
#include "platform/ega.hpp"

namespace {
std::string TempFile() {
  std::string path =
      (std::filesystem::temp_directory_path() / ("mirako-fuzz-photo-" + std::to_string(getpid())))
          .string();
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove(
        std::filesystem::temp_directory_path() / ("mirako-fuzz-photo-" + std::to_string(getpid())),
        ec);
  });
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = TempFile();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
  for (ConvertFitMode fit : {ConvertFitMode::Fill, ConvertFitMode::Fit}) {
    std::vector<float> linear;
    std::string why = LoadImageForEga(path, fit, linear);
    if (why.empty() != (linear.size() == static_cast<size_t>(EgaWidth) * EgaHeight * 3)) {
      std::fprintf(stderr, "fuzz_photo: %s with %zu values\n", why.c_str(), linear.size());
      std::abort();
    }
    if (!why.empty()) break;  // refused once, refused the other way too
  }
  return 0;
}
