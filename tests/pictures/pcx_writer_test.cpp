// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The planar conversion, the PCX writer and the shared test pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "pictures/picture_files.hpp"
#include "support/picture_fixtures.hpp"

TEST(PlanarPicture, BitKOfEachIndexGoesToPlaneKMostSignificantBitLeftmost) {
  PictureIndices indices(EgaWidth * EgaHeight, 0);
  indices[0] = 5;                      // (0, 0): planes 0 and 2
  indices[7] = 8;                      // (7, 0): plane 3, lowest bit of byte 0
  indices[349 * EgaWidth + 639] = 15;  // last pixel: every plane
  auto picture = std::make_unique<PlanarPicture>();
  PlanarFromIndices(indices.data(), *picture);
  EXPECT_EQ(picture->Planes[0][0], 0x80);
  EXPECT_EQ(picture->Planes[1][0], 0x00);
  EXPECT_EQ(picture->Planes[2][0], 0x80);
  EXPECT_EQ(picture->Planes[3][0], 0x01);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(picture->Planes[p][27999], 0x01) << p;
  EXPECT_EQ(0, std::memcmp(picture->Palette, StandardEgaPalette, 16));

  PictureIndices back(indices.size());
  IndicesFromPlanar(*picture, back.data());
  EXPECT_EQ(back, indices);
}

TEST(PlanarPicture, RoundTripsEveryTestPicture) {
  for (const PictureIndices& indices : {ColourfulPicture(), DitheredPicture(), NoisePicture(7)}) {
    auto picture = std::make_unique<PlanarPicture>();
    PlanarFromIndices(indices.data(), *picture);
    PictureIndices back(indices.size());
    IndicesFromPlanar(*picture, back.data());
    EXPECT_EQ(back, indices);
  }
}

TEST(PcxWriter, HeaderCarriesTheFieldsOtherProgramsNeed) {
  std::vector<uint8_t> pcx = PcxBytes(ColourfulPicture());
  ASSERT_GT(pcx.size(), 128u);
  EXPECT_EQ(pcx[0], 0x0A);
  EXPECT_EQ(pcx[2], 1);  // RLE
  EXPECT_EQ(pcx[3], 1);  // 1 bit per pixel
  EXPECT_EQ(pcx[8] | pcx[9] << 8, 639);
  EXPECT_EQ(pcx[10] | pcx[11] << 8, 349);
  EXPECT_EQ(pcx[65], 4);
  EXPECT_EQ(pcx[66] | pcx[67] << 8, 80);
  // Colour 6 of the standard palette is brown (14h), not dark yellow.
  EXPECT_EQ(pcx[16 + 18], 0xAA);
  EXPECT_EQ(pcx[16 + 19], 0x55);
  EXPECT_EQ(pcx[16 + 20], 0x00);
}

TEST(PcxWriter, RunsStayInsideTheirPlaneLine) {
  // A flat picture: each 80-byte plane line is a run of 63 and a run of 17.
  std::vector<uint8_t> pcx = PcxBytes(FlatPicture(9));
  ASSERT_EQ(pcx.size(), 128u + 350 * 4 * 4);
  const uint8_t line[4][4] = {{0xFF, 0xFF, 0xD1, 0xFF},
                              {0xFF, 0x00, 0xD1, 0x00},
                              {0xFF, 0x00, 0xD1, 0x00},
                              {0xFF, 0xFF, 0xD1, 0xFF}};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(pcx[128 + p * 4], 0xFF) << p;  // C0h | 63
    EXPECT_EQ(pcx[128 + p * 4 + 1], line[p][1]) << p;
    EXPECT_EQ(pcx[128 + p * 4 + 2], 0xD1) << p;  // C0h | 17
    EXPECT_EQ(pcx[128 + p * 4 + 3], line[p][3]) << p;
  }
}

TEST(PcxWriter, SingleBytesOfC0hAndAboveAreCodedAsRunsOfOne) {
  PictureIndices indices(EgaWidth * EgaHeight, 0);
  // Plane 0 byte 0 = C3h (pixels 0, 1, 6, 7 in colour 1), the rest 0.
  for (int x : {0, 1, 6, 7}) indices[x] = 1;
  std::vector<uint8_t> pcx = PcxBytes(indices);
  EXPECT_EQ(pcx[128], 0xC1);
  EXPECT_EQ(pcx[129], 0xC3);
  EXPECT_EQ(pcx[130], 0xC0 | 63);
  EXPECT_EQ(pcx[131], 0x00);
}

// The cutting tests tell pieces apart by their pixels: no two pieces of a level may be equal.
TEST(TestPictures, ColourfulPictureHasNoTwoEqualPiecesAtAnyLevel) {
  PictureIndices indices = ColourfulPicture();
  std::set<uint8_t> colours(indices.begin(), indices.end());
  EXPECT_EQ(colours.size(), 16u);
  const int grids[4][2] = {{8, 5}, {10, 7}, {20, 14}, {32, 25}};
  for (const auto& grid : grids) {
    int w = 640 / grid[0], h = 350 / grid[1];
    std::set<std::vector<uint8_t>> pieces;
    for (int r = 0; r < grid[1]; ++r) {
      for (int c = 0; c < grid[0]; ++c) {
        std::vector<uint8_t> piece;
        for (int y = r * h; y < (r + 1) * h; ++y) {
          piece.insert(piece.end(), indices.begin() + y * 640 + c * w,
                       indices.begin() + y * 640 + (c + 1) * w);
        }
        pieces.insert(piece);
      }
    }
    EXPECT_EQ(pieces.size(), static_cast<size_t>(grid[0] * grid[1])) << grid[0] << "x" << grid[1];
  }
}
