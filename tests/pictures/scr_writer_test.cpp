// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The SCR writer: the compressed layout's code, and the pictures it cannot compress.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "pictures/picture_files.hpp"
#include "pictures/scr.hpp"
#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "support/picture_fixtures.hpp"

namespace {
uint16_t Word(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<uint16_t>(f[at] | f[at + 1] << 8);
}

// Code lengths of the stored tree's leaves, by walking it as the reader does.
void CodeLengths(const std::vector<uint8_t>& f, size_t node, int depth, bool root,
                 int lengths[256]) {
  uint16_t w = Word(f, 18 + node);
  if (!root && static_cast<int16_t>(w) >= 4096) {
    lengths[w & 0xFF] = depth;
    return;
  }
  CodeLengths(f, node + 2, depth + 1, false, lengths);
  CodeLengths(f, node + 2 + w, depth + 1, false, lengths);
}
}  // namespace

TEST(ScrWriter, CodeIsACompleteOptimalPrefixCodeOverTheSymbolsUsed) {
  PictureIndices indices = DitheredPicture();
  std::vector<uint8_t> f = ScrCompressedBytes(indices, StandardEgaPalette);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f[0], 0x80);
  uint16_t n = Word(f, 16);
  ASSERT_LE(n, 511);
  ASSERT_EQ(n % 2, 1);
  int lengths[256] = {};
  CodeLengths(f, 0, 0, true, lengths);
  // Complete: the Kraft sum of the leaves is exactly 1, and there are (n + 1) / 2 of them.
  double kraft = 0;
  int leaves = 0;
  for (int len : lengths) {
    if (len) {
      kraft += std::ldexp(1.0, -len);
      ++leaves;
    }
  }
  EXPECT_DOUBLE_EQ(kraft, 1.0);
  EXPECT_EQ(leaves, (n + 1) / 2);
  // Optimal: no more than one bit a symbol above the entropy of the symbol frequencies
  // (counted here from the planes, runs of 00h and FFh split at 256).
  auto picture = std::make_unique<PlanarPicture>();
  PlanarFromIndices(indices.data(), *picture);
  double freq[256] = {};
  double total = 0;
  for (int p = 0; p < 4; ++p) {
    const uint8_t* plane = picture->Planes[p];
    for (uint32_t i = 0; i < EgaPageBytes;) {
      uint8_t b = plane[i];
      uint32_t run = 1;
      if (b == 0 || b == 0xFF) {
        while (i + run < EgaPageBytes && plane[i + run] == b && run < 256) ++run;
        ++freq[run - 1];
        ++total;
      }
      ++freq[b];
      ++total;
      i += run;
    }
  }
  double entropy = 0, bits = 0;
  for (int s = 0; s < 256; ++s) {
    if (freq[s] == 0) continue;
    ASSERT_GT(lengths[s], 0) << s;
    entropy -= freq[s] * std::log2(freq[s] / total);
    bits += freq[s] * lengths[s];
  }
  EXPECT_GE(bits, entropy);
  EXPECT_LT(bits, entropy + total);
  size_t data = 0;
  for (size_t at = 18 + 2 * n, p = 0; p < 4; ++p) {
    uint16_t len = Word(f, at);
    data += len;
    at += 2 + len;
  }
  // The coded planes hold those bits and no more than the padding of each plane's last byte.
  EXPECT_GE(static_cast<double>(data), bits / 8);
  EXPECT_LT(static_cast<double>(data), bits / 8 + 4);
}

TEST(ScrWriter, ASingleSymbolGetsAPartnerSoTheRootIsInner) {
  PictureIndices indices(EgaWidth * EgaHeight, 0);
  for (int y = 0; y < EgaHeight; ++y) {
    for (int x = 0; x < EgaWidth; ++x) {
      if (x % 8 == 1 || x % 8 == 7) indices[y * EgaWidth + x] = 15;  // every plane byte 41h
    }
  }
  std::vector<uint8_t> f = ScrCompressedBytes(indices, StandardEgaPalette);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(Word(f, 16), 3);
  EgaReset();
  FilesReset();
  PictureDir dir;
  WriteTestFile("EN.SCR", f);
  EXPECT_EQ(ReadScr("EN", 0), ScrLoaded);
  EXPECT_EQ(PageIndices(0), indices);
}

TEST(ScrWriter, FullEntropyNoiseDoesNotFitTheCompressedLayout) {
  PictureIndices noise = NoisePicture(4);
  EXPECT_TRUE(ScrCompressedBytes(noise, StandardEgaPalette).empty());
  auto picture = std::make_unique<PlanarPicture>();
  PlanarFromIndices(noise.data(), *picture);
  std::vector<uint8_t> f = EncodeScr(*picture);
  EXPECT_EQ(f.size(), 112016u);  // raw instead
  EXPECT_EQ(f[0] & 0x80, 0);
}
