// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Pictures for tests.
#include "support/picture_fixtures.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "pictures/picture_files.hpp"
#include "platform/ega.hpp"
#include "support/support.hpp"

namespace {
// A small fixed generator: the same pictures on every machine.
struct Lcg {
  // Makes test pictures with one colour index per pixel and turns them into PCX and SCR files. The
  // random ones draw from a linear congruential generator whose starting state is the seed, so the
  // same seed and order of draws give the same picture. For a file, the indices pass through a
  // planar picture, with its palette replaced if one is given, and then through an encoder. The
  // seed lists at the end build on all this and also alter header bytes or cut data short to get
  // odd files.
  uint64_t State;
  uint32_t Next() {
    State = State * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(State >> 33);  // the high bits: the low ones have short periods
  }
};

std::unique_ptr<PlanarPicture> Planar(const PictureIndices& indices, const uint8_t* palette) {
  auto picture = std::make_unique<PlanarPicture>();
  PlanarFromIndices(indices.data(), *picture);
  // Without a palette the picture keeps the one it already has.
  if (palette) {
    for (int i = 0; i < 16; ++i) picture->Palette[i] = palette[i];
  }
  return picture;
}
}  // namespace

PictureIndices ColourfulPicture() {
  PictureIndices out(EgaWidth * EgaHeight);
  Lcg rng{12345};
  // 160 x 175 blocks, one draw each. A cell of the 32 x 25 grid is 20 x 14 pixels and so holds 5 x
  // 7 of them.
  std::vector<uint8_t> blocks((EgaWidth / 4) * (EgaHeight / 2));
  for (uint8_t& b : blocks) b = static_cast<uint8_t>(rng.Next() & 15);
  for (int y = 0; y < EgaHeight; ++y) {
    // Pixel (9, 5) falls in block column 2 of block row 2, which is entry 2 * 160 + 2 = 322.
    for (int x = 0; x < EgaWidth; ++x)
      out[y * EgaWidth + x] = blocks[(y / 2) * (EgaWidth / 4) + x / 4];
  }
  return out;
}

PictureIndices FlatPicture(uint8_t colour) {
  return PictureIndices(EgaWidth * EgaHeight, colour & 15);
}

PictureIndices DitheredPicture() {
  // Each threshold from 0 to 15 occurs once in the tile, so a flat area at level n of 16 lights n
  // pixels of every 16.
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  PictureIndices out(EgaWidth * EgaHeight);
  for (int y = 0; y < EgaHeight; ++y) {
    for (int x = 0; x < EgaWidth; ++x) {
      // Three smooth fields, one per gun, each dithered to one bit plus a shared intensity bit.
      int t = kBayer[y & 3][x & 3];
      int r = (x * 255) / 639;
      int g = (y * 255) / 349;
      // The divisor keeps blue within a byte: at the top left corner 56000 / 440 gives 127, so
      // 255, and the lowest value reached is 2.
      int b = 128 + ((x - 320) * (y - 175)) / 440;
      int l = (r + g + b) / 3;
      // 128 becomes level 8 and passes thresholds 0 to 7. The top level is 15, so even 255 leaves
      // one pixel in sixteen off.
      auto on = [t](int v) { return ((v * 16) / 256) > t ? 1 : 0; };
      // Bit 3 follows the inverse of the mean, so it is set most often where the three fields are
      // dark.
      out[y * EgaWidth + x] =
          static_cast<uint8_t>(on(b) | on(g) << 1 | on(r) << 2 | on(255 - l) << 3);
    }
  }
  return out;
}

PictureIndices NoisePicture(uint32_t seed) {
  PictureIndices out(EgaWidth * EgaHeight);
  Lcg rng{seed};
  for (uint8_t& c : out) c = static_cast<uint8_t>(rng.Next() & 15);
  return out;
}

PictureIndices SpeckledPicture(uint32_t seed) {
  PictureIndices out(EgaWidth * EgaHeight, 1);
  Lcg rng{seed};
  for (uint8_t& c : out) {
    uint32_t v = rng.Next();
    // One draw serves both choices: the low three bits pick one pixel in eight and the next four
    // its colour. That colour can be the background's 1 again.
    if ((v & 7) == 0) c = static_cast<uint8_t>((v >> 3) & 15);
  }
  return out;
}

std::vector<uint8_t> PcxBytes(const PictureIndices& indices) {
  return EncodePcx(*Planar(indices, nullptr));
}

std::vector<uint8_t> ScrRawBytes(const PictureIndices& indices, const uint8_t palette[16]) {
  return EncodeScrRaw(*Planar(indices, palette));
}

std::vector<uint8_t> ScrCompressedBytes(const PictureIndices& indices, const uint8_t palette[16]) {
  return EncodeScrCompressed(*Planar(indices, palette));
}

void WriteTestFile(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  std::ofstream out(Utf8Path(fileName), std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + fileName);
  if (!bytes.empty())
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so an error that shows up only then, such as a full disk, is still
  // caught by the check after it.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + fileName);
}

void WritePcxPicture(const std::string& name, const PictureIndices& indices) {
  WriteTestFile(name + ".PCX", PcxBytes(indices));
}

void WriteScrPicture(const std::string& name, const PictureIndices& indices, bool compressed,
                     const uint8_t* palette) {
  auto picture = Planar(indices, palette);
  std::vector<uint8_t> bytes = compressed ? EncodeScrCompressed(*picture) : EncodeScrRaw(*picture);
  // Throwing before the write keeps an empty .SCR file from being left behind.
  if (bytes.empty()) throw std::runtime_error(name + " does not fit the compressed SCR layout");
  WriteTestFile(name + ".SCR", bytes);
}

PictureIndices PageIndices(int page) {
  PictureIndices out(EgaWidth * EgaHeight);
  for (int y = 0; y < EgaHeight; ++y) {
    for (int x = 0; x < EgaWidth; ++x) out[y * EgaWidth + x] = EgaPixel(page, x, y);
  }
  return out;
}

std::vector<SeedFile> PcxSeedFiles() {
  std::vector<SeedFile> seeds;
  seeds.push_back({"mosaik.pcx", PcxBytes(ColourfulPicture())});
  seeds.push_back({"foto.pcx", PcxBytes(DitheredPicture())});
  seeds.push_back({"brus.pcx", PcxBytes(NoisePicture(1))});
  seeds.push_back({"platt.pcx", PcxBytes(FlatPicture(12))});
  // The file is encoded once and only its header is altered below, so header and data disagree on
  // purpose.
  std::vector<uint8_t> odd = PcxBytes(SpeckledPicture(2));
  odd[65] = 1;  // one plane: the data covers 4 x 350 lines of it
  seeds.push_back({"ett-plan.pcx", odd});
  odd[65] = 4;
  // One byte more than the 80 that a plane's line of 640 pixels takes; the plane count is back at
  // 4, so this is the only oddity.
  odd[66] = 81;
  seeds.push_back({"bred.pcx", odd});
  std::vector<uint8_t> cut = PcxBytes(DitheredPicture());
  // The header still promises the whole picture, but the data ends early.
  cut.resize(cut.size() * 2 / 3);
  seeds.push_back({"kort.pcx", cut});
  std::vector<uint8_t> tall = PcxBytes(FlatPicture(3));
  // The last line number is stored low byte first: 479 is 0xDF, then 0x01.
  tall[10] = 479 & 0xFF;
  tall[11] = 479 >> 8;
  seeds.push_back({"vga.pcx", tall});
  return seeds;
}

std::vector<SeedFile> ScrSeedFiles() {
  const uint8_t sea[16] = {0x01, 0x09, 0x19, 0x0B, 0x1B, 0x03, 0x13, 0x3B,
                           0x08, 0x18, 0x10, 0x02, 0x12, 0x3F, 0x36, 0x26};
  std::vector<SeedFile> seeds;
  seeds.push_back({"foto.scr", ScrCompressedBytes(DitheredPicture(), sea)});
  seeds.push_back({"mosaik.scr", ScrCompressedBytes(ColourfulPicture(), StandardEgaPalette)});
  seeds.push_back({"prick.scr", ScrCompressedBytes(SpeckledPicture(5), sea)});
  seeds.push_back({"noll.scr", ScrCompressedBytes(FlatPicture(0), sea)});
  seeds.push_back({"ettor.scr", ScrCompressedBytes(FlatPicture(15), sea)});
  seeds.push_back({"ra.scr", ScrRawBytes(ColourfulPicture(), sea)});
  std::vector<uint8_t> cut = ScrCompressedBytes(DitheredPicture(), sea);
  cut.resize(cut.size() / 2);
  seeds.push_back({"kort.scr", cut});
  return seeds;
}
