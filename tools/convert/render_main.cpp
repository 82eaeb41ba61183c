// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// mirako-render PICTURE.PCX|PICTURE.SCR OUT.ppm: shows a picture through the game's own readers
// and writes what page 0 then holds, as 640 x 350 PPM. Used by the quality comparison script.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/pcx.hpp"
#include "pictures/scr.hpp"
#include "platform/ega.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mirako-render PICTURE.PCX|PICTURE.SCR OUT.ppm\n");
    return 2;
  }
  std::filesystem::path in = std::filesystem::absolute(argv[1]);
  std::filesystem::path out = std::filesystem::absolute(argv[2]);
  std::string ext = in.extension().string();
  std::string stem = in.stem().string();
  EgaReset();
  if (chdir(in.parent_path().c_str()) != 0) {
    std::perror("mirako-render");
    return 1;
  }
  bool ok;
  if (ext == ".PCX")
    ok = ReadPcx(stem) == PcxLoaded;
  else if (ext == ".SCR")
    ok = ReadScr(stem, 0) == ScrLoaded;
  else
    ok = false;
  if (!ok) {
    std::fprintf(stderr, "mirako-render: %s: the game does not load it\n", argv[1]);
    return 1;
  }
  std::vector<uint32_t> pixels(EgaWidth * EgaHeight);
  EgaRenderPage(0, pixels.data());
  FILE* f = std::fopen(out.c_str(), "wb");
  if (f == nullptr) {
    std::perror("mirako-render");
    return 1;
  }
  std::fprintf(f, "P6\n%d %d\n255\n", EgaWidth, EgaHeight);
  for (uint32_t p : pixels) {
    unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                            static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, f);
  }
  return std::fclose(f) == 0 ? 0 : 1;
}
