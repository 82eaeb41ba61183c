// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Display memory: the table-driven page conversion agrees with the pixel-by-pixel one, the EGA
// colour bits give the expected host colours, and converting only the changed lines gives what a
// whole conversion gives.
#include <gtest/gtest.h>

#include <random>

#include "graphics_test_util.hpp"
#include "platform/host.hpp"

namespace {

TEST(EgaRender, TableMatchesThePixelLoop) {
  EgaReset();
  Scribble(0, 21);
  Scribble(1, 22);
  const uint8_t palette[17] = {0x3F, 0x00, 0x12, 0x24, 0x09, 0x2D, 0x1B, 0x36, 0x01,
                               0x02, 0x04, 0x08, 0x10, 0x20, 0x15, 0x2A, 0};
  BiosSetAllPalette(palette);
  std::vector<uint32_t> a(EgaWidth * EgaHeight), b(EgaWidth * EgaHeight), c(EgaWidth * EgaHeight);
  for (int page : {0, 1}) {
    EgaRenderPage(page, a.data());
    EgaRenderPagePairs(page, b.data());
    EgaRenderPageBitLoop(page, c.data());
    EXPECT_EQ(a, c) << "page " << page;
    EXPECT_EQ(b, c) << "page " << page;
  }
  EgaReset();
}

TEST(EgaRender, ColourBitsAndPixelOrder) {
  EXPECT_EQ(EgaRgb(0x00), 0x000000u);
  EXPECT_EQ(EgaRgb(0x01), 0x0000AAu);  // blue at two thirds
  EXPECT_EQ(EgaRgb(0x14), 0xAA5500u);  // brown: red, and green at one third
  EXPECT_EQ(EgaRgb(0x3F), 0xFFFFFFu);
  EXPECT_EQ(EgaRgb(0x38), 0x555555u);
  EgaReset();
  Ega.Planes[0][0] = 0x80;            // leftmost pixel of page 0 has colour 1
  Ega.Planes[3][0x8000 + 80] = 0x01;  // page 1, line 1, pixel 7 has colour 8
  std::vector<uint32_t> px(EgaWidth * EgaHeight);
  EgaRenderPage(0, px.data());
  EXPECT_EQ(px[0], 0xFF0000AAu);
  EXPECT_EQ(px[1], 0xFF000000u);
  EgaRenderPage(1, px.data());
  EXPECT_EQ(px[EgaWidth + 7], 0xFF555555u);
  EXPECT_EQ(EgaPixel(1, 7, 1), 8);
  EgaReset();
}

// Random changes between conversions: a few bytes in random lines of either page, a whole line,
// sometimes a palette register or the visible page.
void RandomChange(std::mt19937& rng, int& page) {
  int kind = static_cast<int>(rng() % 10);
  if (kind == 0) {
    Ega.Palette[rng() % 16] = static_cast<uint8_t>(rng() % 64);
  } else if (kind == 1) {
    page ^= 1;
  } else if (kind == 2) {
    uint32_t line = EgaPageOffset[rng() % 2] + (rng() % EgaHeight) * EgaBytesPerLine;
    for (int p = 0; p < EgaPlaneCount; ++p)
      for (int i = 0; i < EgaBytesPerLine; ++i)
        Ega.Planes[p][line + i] = static_cast<uint8_t>(rng());
  } else {
    for (int n = static_cast<int>(rng() % 6); n >= 0; --n) {
      uint32_t at = EgaPageOffset[rng() % 2] + (rng() % EgaHeight) * EgaBytesPerLine +
                    rng() % EgaBytesPerLine;
      Ega.Planes[rng() % EgaPlaneCount][at] ^= static_cast<uint8_t>(1u << (rng() % 8));
    }
  }
}

TEST(EgaRender, ChangedLinesOnlyGiveTheWholeConversion) {
  EgaReset();
  Scribble(0, 31);
  Scribble(1, 32);
  std::mt19937 rng(7);
  EgaFrame frame;
  std::vector<uint32_t> full(EgaWidth * EgaHeight), before;
  int page = 0, partial = 0;
  for (int step = 0; step < 400; ++step) {
    before = frame.Pixels;
    EgaLineSpan span = EgaRenderChanged(frame, page);
    EgaRenderPage(page, full.data());
    ASSERT_EQ(frame.Pixels, full) << "step " << step;
    // Outside the span nothing changed: a host that keeps its frame may skip those lines.
    ASSERT_GE(span.First, 0);
    ASSERT_LE(span.First + span.Count, EgaHeight);
    for (int y = 0; !before.empty() && y < EgaHeight; ++y) {
      if (y >= span.First && y < span.First + span.Count) continue;
      ASSERT_TRUE(
          std::equal(&before[y * EgaWidth], &before[(y + 1) * EgaWidth], &full[y * EgaWidth]))
          << "step " << step << ", line " << y << " changed outside the span";
    }
    partial += span.Count > 0 && span.Count < EgaHeight;
    RandomChange(rng, page);
  }
  EXPECT_GT(partial, 100);  // the runs mostly took the line-by-line path
  EgaReset();
}

// A host with its own frame memory that keeps what it shows, with a pitch wider than a line:
// after every present it shows exactly the whole conversion of the visible page.
class KeptFrameHost : public Host {
 public:
  static constexpr int Pitch = EgaWidth + 13;
  std::vector<uint32_t> Memory = std::vector<uint32_t>(static_cast<size_t>(Pitch) * EgaHeight);
  int Presents = 0;
  bool OpenDisplay() override { return true; }
  void CloseDisplay() override {}
  void Present(const uint32_t*) override { ADD_FAILURE() << "the frame memory was passed over"; }
  uint32_t* LockFrame(int& first, int&, int& pitch) override {
    pitch = Pitch;
    return &Memory[static_cast<size_t>(first) * Pitch];
  }
  void PresentLocked() override { ++Presents; }
  void WaitEvents() override {}
  void PumpEvents() override {}
  void Sleep(uint32_t) override {}
  void Tone(uint32_t) override {}
  uint32_t TimeOfDayMs() override { return 0; }
  void TextOut(std::string_view) override {}
  bool Shows(const std::vector<uint32_t>& page) const {
    for (int y = 0; y < EgaHeight; ++y) {
      if (!std::equal(&page[y * EgaWidth], &page[(y + 1) * EgaWidth], &Memory[y * Pitch]))
        return false;
    }
    return true;
  }
};

TEST(EgaRender, AHostThatKeepsItsFrameGetsTheChangedLines) {
  EgaReset();
  Scribble(0, 41);
  Scribble(1, 42);
  std::mt19937 rng(11);
  std::vector<uint32_t> full(EgaWidth * EgaHeight);
  for (int round = 0; round < 2; ++round) {
    KeptFrameHost host;  // a new host gets the whole page at first, whatever came before
    SetHost(&host);
    int page = Ega.VisualPage;
    for (int step = 0; step < 150; ++step) {
      if (step > 0) RandomChange(rng, page);
      Ega.VisualPage = static_cast<uint8_t>(page);
      ++Ega.DrawSerial;
      HostPresentNow();
      EgaRenderPage(page, full.data());
      ASSERT_TRUE(host.Shows(full)) << "round " << round << ", step " << step;
    }
    // Memory that changed back to what is shown is still presented; a lost frame gets it all.
    int presents = host.Presents;
    Ega.Planes[0][EgaPageOffset[Ega.VisualPage]] ^= 1;
    Ega.Planes[0][EgaPageOffset[Ega.VisualPage]] ^= 1;
    ++Ega.DrawSerial;
    HostPresentNow();
    EXPECT_EQ(host.Presents, presents + 1);
    ASSERT_TRUE(host.Shows(full));
    std::fill(host.Memory.begin(), host.Memory.end(), 0u);
    HostFrameLost();
    ASSERT_TRUE(host.Shows(full));
    SetHost(nullptr);
  }
  EgaReset();
}

}  // namespace
