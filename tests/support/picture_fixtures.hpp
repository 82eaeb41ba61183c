// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Pictures for tests: colour-index images, and PCX / SCR files of them written into the current
// directory. Images are 640 x 350 colour indices (0-15), row by row.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/support.hpp"

using PictureIndices = std::vector<uint8_t>;  // 224,000 colour indices

// Every piece of every level (8x5, 10x7, 20x14, 32x25 grids) differs from every other piece of
// its level: a mosaic of 4 x 2 blocks in all 16 colours from a fixed-seed generator.
PictureIndices ColourfulPicture();
// Every pixel one colour.
PictureIndices FlatPicture(uint8_t colour);
// A photo-like picture: smooth colour fields ordered-dithered into the 16 colours.
PictureIndices DitheredPicture();
// Uniform 16-colour noise from a fixed seed (incompressible for the SCR coder).
PictureIndices NoisePicture(uint32_t seed);
// Sparse noise: a background with about one pixel in eight set to a random colour.
PictureIndices SpeckledPicture(uint32_t seed);

// File bytes for a picture.
std::vector<uint8_t> PcxBytes(const PictureIndices& indices);
std::vector<uint8_t> ScrRawBytes(const PictureIndices& indices, const uint8_t palette[16]);
// Empty when the picture does not fit the compressed layout.
std::vector<uint8_t> ScrCompressedBytes(const PictureIndices& indices, const uint8_t palette[16]);

// Writes a file into the current directory (the name as given, with its extension).
void WriteTestFile(const std::string& fileName, const std::vector<uint8_t>& bytes);
// NAME.PCX / NAME.SCR of the picture; the palette defaults to the standard one.
void WritePcxPicture(const std::string& name, const PictureIndices& indices);
void WriteScrPicture(const std::string& name, const PictureIndices& indices, bool compressed,
                     const uint8_t* palette = nullptr);

// The colour indices that display page 0 or 1 shows now.
PictureIndices PageIndices(int page);

// A fresh empty directory made current for the fixture's life; the old one is restored after.
using PictureDir = ScopedTempDir;

// The fuzz targets' seed corpora (also read through the readers by an ordinary test): full-size
// valid files, which the last line's boundary cases need, and a few odd ones.
struct SeedFile {
  std::string Name;
  std::vector<uint8_t> Bytes;
};
std::vector<SeedFile> PcxSeedFiles();
std::vector<SeedFile> ScrSeedFiles();
