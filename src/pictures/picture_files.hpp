// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Writing pictures in the layouts the readers take: PCX (4 planes, 1 bit, RLE) and SCR
// (raw or compressed). Used by the tests, the bundled pictures and the converter.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/ega.hpp"

struct PlanarPicture {
  uint8_t Planes[4][EgaPageBytes];  // plane k holds bit k of each pixel's colour index
  uint8_t Palette[16];              // 6-bit EGA colour values
};

// Colour indices (640 x 350, row by row) to planes and back. PlanarFromIndices also sets the
// standard palette.
void PlanarFromIndices(const uint8_t* indices, PlanarPicture& picture);
void IndicesFromPlanar(const PlanarPicture& picture, uint8_t* indices);
// The standard EGA palette: 00h 01h 02h 03h 04h 05h 14h 07h 38h to 3Fh.
extern const uint8_t StandardEgaPalette[16];

// 640 x 350, 4 planes of 1 bit, 80 bytes a plane line, RLE within each plane line, the
// standard palette in the header (the reader never uses a file's palette).
std::vector<uint8_t> EncodePcx(const PlanarPicture& picture);
// The 128-byte PCX header EncodePcx writes, with the three fields the reader looks at given.
std::vector<uint8_t> PcxHeader(uint16_t ymax, uint8_t planes, uint16_t bytesPerLine);

// The most coded data one plane of a compressed SCR file may hold (the reader's buffer).
constexpr uint32_t ScrMaxPlaneData = 28002;
// The most words an SCR decoding table may hold.
constexpr uint32_t ScrMaxTableWords = 599;
// Raw layout: the palette, then planes 1, 4, 2, 8 (map masks) of 28,000 bytes each.
std::vector<uint8_t> EncodeScrRaw(const PlanarPicture& picture);
// Compressed layout with an optimal prefix code over the picture's symbols. Empty when a plane's
// coded data would not fit the reader's buffer (full-entropy noise does not compress).
std::vector<uint8_t> EncodeScrCompressed(const PlanarPicture& picture);
// Compressed when it fits, raw otherwise.
std::vector<uint8_t> EncodeScr(const PlanarPicture& picture);
