// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Writes the seed corpora of the picture fuzz targets: make-fuzz-seeds <dir> makes
// <dir>/fuzz-pcx.seeds and <dir>/fuzz-scr.seeds.
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/picture_fixtures.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-fuzz-seeds DIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  struct Corpus {
    const char* Dir;
    std::vector<SeedFile> Seeds;
  };
  const Corpus corpora[] = {{"fuzz-pcx.seeds", PcxSeedFiles()}, {"fuzz-scr.seeds", ScrSeedFiles()}};
  for (const Corpus& c : corpora) {
    fs::path dir = fs::path(argv[1]) / c.Dir;
    fs::remove_all(dir);  // only what this program makes: no stale seeds from an older build
    fs::create_directories(dir);
    for (const SeedFile& s : c.Seeds) {
      FILE* f = std::fopen((dir / s.Name).c_str(), "wb");
      if (!f || std::fwrite(s.Bytes.data(), 1, s.Bytes.size(), f) != s.Bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", (dir / s.Name).c_str());
        return 1;
      }
      std::fclose(f);
    }
  }
  return 0;
}
