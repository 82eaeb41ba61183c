// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The fuzz targets' seed corpus of ReadPcx, read as the fuzz harness reads it.
#include <gtest/gtest.h>

#include <cstring>

#include "pictures/pcx.hpp"
#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "platform/graphics.hpp"
#include "support/picture_fixtures.hpp"

TEST(PcxSeeds, EverySeedReadsWithoutReachingPageOne) {
  PictureDir dir;
  static const uint8_t zero[0x8000] = {};
  for (const SeedFile& seed : PcxSeedFiles()) {
    SCOPED_TRACE(seed.Name);
    GraphReset();
    FilesReset();
    WriteTestFile("FUZZ.PCX", seed.Bytes);
    PcxResult want = seed.Name == "vga.pcx" ? PcxNotEga : PcxLoaded;
    EXPECT_EQ(ReadPcx("FUZZ"), want);
    for (int p = 0; p < 4; ++p)
      EXPECT_EQ(0, std::memcmp(Ega.Planes[p] + 0x8000, zero, 0x8000)) << p;
  }
}
