// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Helpers of the graphics kernel tests: a fresh kernel in the EGA two-page mode, ink boxes and
// snapshots of a page.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ega.hpp"
#include "platform/graphics.hpp"
#include "platform/host.hpp"

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHost(nullptr);
    GraphReset();
    int16_t driver = EGA, mode = EGAHi;
    InitGraph(driver, mode, "");
  }
};

struct InkBox {
  int X1 = 9999, Y1 = 9999, X2 = -1, Y2 = -1;
  bool Empty() const { return X2 < 0; }
};

// The bounding box of every pixel of the page whose colour is not 0.
inline InkBox Ink(int page) {
  InkBox b;
  for (int y = 0; y < EgaHeight; ++y)
    for (int x = 0; x < EgaWidth; ++x)
      if (EgaPixel(page, x, y)) {
        b.X1 = std::min(b.X1, x), b.X2 = std::max(b.X2, x);
        b.Y1 = std::min(b.Y1, y), b.Y2 = std::max(b.Y2, y);
      }
  return b;
}

// Every colour index of a page, row by row.
inline std::vector<uint8_t> Snapshot(int page) {
  std::vector<uint8_t> s(EgaWidth * EgaHeight);
  for (int y = 0; y < EgaHeight; ++y)
    for (int x = 0; x < EgaWidth; ++x) s[y * EgaWidth + x] = EgaPixel(page, x, y);
  return s;
}

// Fills a page's planes with a reproducible pseudo-random picture.
inline void Scribble(int page, uint32_t seed) {
  for (int p = 0; p < EgaPlaneCount; ++p)
    for (uint32_t i = 0; i < EgaPageBytes; ++i) {
      seed = seed * 1103515245u + 12345u;
      Ega.Planes[p][EgaPageOffset[page] + i] = static_cast<uint8_t>(seed >> 16);
    }
}

// How many pixels of the rectangle (corners included) have the colour.
inline int CountColorInRect(int page, int x1, int y1, int x2, int y2, uint8_t colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += EgaPixel(page, x, y) == colour;
  return n;
}
