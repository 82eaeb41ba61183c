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

// Colour indices (640 x 350, row by row) to planes and back.
void PlanarFromIndices(const uint8_t* indices, PlanarPicture& picture);
void IndicesFromPlanar(const PlanarPicture& picture, uint8_t* indices);
// The standard EGA palette: 00h 01h 02h 03h 04h 05h 14h 07h 38h to 3Fh.
extern const uint8_t StandardEgaPalette[16];

std::vector<uint8_t> EncodePcx(const PlanarPicture& picture);
std::vector<uint8_t> EncodeScrRaw(const PlanarPicture& picture);
std::vector<uint8_t> EncodeScrCompressed(const PlanarPicture& picture);
