// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The fuzz targets' seed corpus of ReadScr, read as the fuzz harness reads it.
#include <gtest/gtest.h>

#include <cstring>

#include "pictures/scr.hpp"
#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "platform/graphics.hpp"
#include "support/picture_fixtures.hpp"

// Reads each seed into page 0 and then page 1, resetting graphics and file state before every
// read, and compares the plane memory around the target page with zeros.
TEST(ScrSeeds, EverySeedReadsIntoEitherPageAndNowhereElse) {
  PictureDir dir;
  static const uint8_t zero[0x10000] = {};
  for (const SeedFile& seed : ScrSeedFiles()) {
    for (uint16_t page : {0, 1}) {
      SCOPED_TRACE(seed.Name + " page " + std::to_string(page));
      GraphReset();
      FilesReset();
      WriteTestFile("FUZZ.SCR", seed.Bytes);
      uint16_t want = seed.Name == "kort.scr" ? ScrReadFailed : ScrLoaded;
      EXPECT_EQ(ReadScr("FUZZ", page), want);
      // The mask must be back at all planes even after the seed whose read fails.
      EXPECT_EQ(Ega.MapMask, 0x0F);
      uint32_t start = page ? 0x8000 : 0, end = start + EgaPageBytes;
      for (int p = 0; p < 4; ++p) {
        // For page 0 start is 0, so this compares no bytes and the tail check does the work.
        EXPECT_EQ(0, std::memcmp(Ega.Planes[p], zero, start)) << p;
        EXPECT_EQ(0, std::memcmp(Ega.Planes[p] + end, zero, EgaPlaneSize - end)) << p;
      }
    }
  }
}
