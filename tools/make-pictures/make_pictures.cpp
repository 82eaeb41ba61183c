// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Draws the bundled pictures: MOSAIK.PCX, a colourful plasma in the standard palette, and
// HAVET.SCR, a seaside in a palette of its own, stored in the compressed SCR layout. Integer
// arithmetic only, and a fixed-seed hash for the texture: the files come out the same
// everywhere. Every piece of every level differs from every other (checked before writing).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pictures/picture_files.hpp"

namespace {
constexpr int W = 640, H = 350;

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// A triangle wave of the given period, 0 to 1024 and back.
int Tri(int t, int period) {
  int p = ((t % period) + period) % period;
  int half = period / 2;
  return (p < half ? p : period - p) * 1024 / half;
}

int ISqrt(int v) {
  int r = 0;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

std::vector<uint8_t> DrawMosaik() {
  // Bright colours in rainbow order; black, greys and white are kept for outlines and grain.
  // Yellow is the board's cursor frame: it is only a dot of the grain, never a band, so the
  // frame shows on every piece at every level.
  constexpr int kCount = 11;
  static const uint8_t kBands[kCount] = {4, 12, 6, 10, 2, 3, 11, 9, 1, 5, 13};
  std::vector<uint8_t> px(W * H);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      int r = ISqrt((x - 320) * (x - 320) + (y - 175) * (y - 175) * 4);
      int v = Tri(x, 222) + Tri(y + x / 3, 146) + Tri(x + 2 * y, 310) + Tri(r, 180);
      int band = v * kCount / 1100;
      uint8_t c = kBands[band % kCount];
      // Dark contour lines between the bands.
      if (v * kCount % 1100 < 40) c = 0;
      // A grain of white, grey and yellow dots that tells equal-coloured pieces apart.
      static const uint8_t kGrain[4] = {15, 7, 8, 14};
      uint32_t h = Hash(static_cast<uint32_t>(x / 2), static_cast<uint32_t>(y), 1);
      if (h % 9 == 0) c = kGrain[(h >> 8) % 4];
      px[y * W + x] = c;
    }
  }
  return px;
}

// The seaside's own palette: night blue to sky, sea greens, sand, sun and a red sail.
const uint8_t kSeaPalette[16] = {
    0x00,  // 0 black
    0x08,  // 1 dark grey (rocks)
    0x01,  // 2 deep blue
    0x09,  // 3 blue
    0x0B,  // 4 light blue sky
    0x1B,  // 5 pale sky
    0x03,  // 6 sea cyan
    0x13,  // 7 sea green
    0x12,  // 8 green
    0x36,  // 9 sand
    0x26,  // 10 dark sand
    0x3E,  // 11 sun yellow
    0x3F,  // 12 white
    0x04,  // 13 red
    0x14,  // 14 brown
    0x3B,  // 15 foam
};

std::vector<uint8_t> DrawHavet() {
  std::vector<uint8_t> px(W * H);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      uint8_t c;
      int shore = 270 + Tri(x, 400) / 24 - Tri(x + 90, 130) / 60;
      if (y < 150) {  // sky, lighter towards the horizon, noise-dithered between its blues
        int t = y * 3 * 256 / 150 + static_cast<int>(Hash(x, y, 11) & 255);
        c = static_cast<uint8_t>(2 + (t / 256 > 3 ? 3 : t / 256));
        int dx = x - 470, dy = y - 70;
        if (dx * dx + dy * dy < 32 * 32)
          c = Hash(x, y, 13) % 7 == 0 ? 12 : 11;
        else if (dx * dx + dy * dy < 38 * 38 && (Hash(x, y, 7) & 3) == 0)
          c = 11;
        // Clouds.
        int cx = x - 150, cy = (y - 55) * 3;
        if (cx * cx + cy * cy < 90 * 90 && Tri(x * 2 + y, 60) > 300) c = 12;
      } else if (y < shore) {  // sea: rows of waves, foam on their crests
        int wave = Tri(x + (y * 7) % 120 + y * y / 40, 90 + (y % 17) * 3);
        c = wave > 700 ? 7 : wave > 250 ? 6 : 3;
        if (y > shore - 6) c = 15;
        if ((Hash(x / 3, y, 3) % 23) == 0) c = 15;
      } else {  // sand, with shells and pebbles
        c = Tri(x * 3 + y * 5, 70) > 600 ? 10 : 9;
        uint32_t h = Hash(x / 2, y, 5);
        if (h % 29 == 0) c = (h >> 8) & 1 ? 14 : 1;
      }
      // Rocks on the left.
      int rx = x - 60, ry = (y - 300) * 2;
      if (rx * rx + ry * ry < 70 * 70 && y > 230) c = (Hash(x / 4, y / 3, 9) & 1) ? 1 : 0;
      // A sailing boat: hull and red sail.
      if (y >= 200 && y < 212 && x >= 300 + (y - 200) && x < 390 - (y - 200)) c = 14;
      if (y >= 120 && y < 198 && x >= 345 && x < 345 + (y - 120) * 40 / 78) c = 13;
      if (y >= 110 && y < 200 && x >= 342 && x < 345) c = 0;
      px[y * W + x] = c;
    }
  }
  return px;
}

// Pieces of a level differ when no two cells hold the same pixels.
bool PiecesDiffer(const std::vector<uint8_t>& px) {
  const int grids[4][2] = {{8, 5}, {10, 7}, {20, 14}, {32, 25}};
  for (const auto& g : grids) {
    int w = W / g[0], h = H / g[1];
    std::set<std::vector<uint8_t>> seen;
    for (int r = 0; r < g[1]; ++r) {
      for (int c = 0; c < g[0]; ++c) {
        std::vector<uint8_t> piece;
        for (int y = r * h; y < (r + 1) * h; ++y) {
          piece.insert(piece.end(), px.begin() + y * W + c * w, px.begin() + y * W + (c + 1) * w);
        }
        if (!seen.insert(piece).second) {
          std::fprintf(stderr, "%dx%d: piece (%d, %d) repeats another\n", g[0], g[1], c, r);
          return false;
        }
      }
    }
  }
  return true;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mirako-make-pictures DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  auto picture = std::make_unique<PlanarPicture>();

  std::vector<uint8_t> mosaik = DrawMosaik();
  if (!PiecesDiffer(mosaik)) return 1;
  PlanarFromIndices(mosaik.data(), *picture);
  if (!Write(dir + "/MOSAIK.PCX", EncodePcx(*picture))) {
    std::fprintf(stderr, "cannot write %s/MOSAIK.PCX\n", dir.c_str());
    return 1;
  }

  std::vector<uint8_t> havet = DrawHavet();
  if (!PiecesDiffer(havet)) return 1;
  PlanarFromIndices(havet.data(), *picture);
  for (int i = 0; i < 16; ++i) picture->Palette[i] = kSeaPalette[i];
  std::vector<uint8_t> scr = EncodeScrCompressed(*picture);
  if (scr.empty()) {
    std::fprintf(stderr, "HAVET does not fit the compressed layout\n");
    return 1;
  }
  if (!Write(dir + "/HAVET.SCR", scr)) {
    std::fprintf(stderr, "cannot write %s/HAVET.SCR\n", dir.c_str());
    return 1;
  }
  return 0;
}
