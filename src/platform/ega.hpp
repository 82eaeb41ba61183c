// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// EGA display memory as the picture readers write it: four bit planes of 64 KiB,
// the sequencer's map-mask register, and the attribute controller's palette registers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int EgaPlaneCount = 4;
constexpr uint32_t EgaPlaneSize = 0x10000;  // one 64 KiB plane per bit of the colour index
constexpr int EgaBytesPerLine = 80;         // 640 pixels at one bit each, MSB leftmost
constexpr int EgaWidth = 640;
constexpr int EgaHeight = 350;
constexpr uint32_t EgaPageBytes = EgaBytesPerLine * EgaHeight;  // 28,000 bytes a plane
constexpr uint16_t EgaPageOffset[2] = {0x0000, 0x8000};  // page 0 at A000:0000, page 1 at A000:8000

struct EgaState {
  uint8_t Planes[EgaPlaneCount][EgaPlaneSize];
  uint8_t MapMask;      // bit k set: processor writes reach plane k
  uint8_t Palette[16];  // 6-bit EGA colour values: bits 0-2 blue/green/red at 2/3, bits 3-5 at 1/3
  uint8_t Border;       // overscan colour
  uint8_t VisualPage;   // the page the CRTC shows
  uint64_t DrawSerial;  // bumped by every change to memory, palette or the visible page
};
extern EgaState Ega;

// Power-on state: memory cleared, map mask 0Fh, standard palette, page 0 shown.
void EgaReset();

// A 16-bit OUT. Port 3C4h with index 2 in the low byte loads the map mask from the high byte.
void PortOutWord(uint16_t port, uint16_t value);

// Processor writes into segment A000h, reaching every plane the map mask enables.
// Offsets at or beyond 64 KiB are dropped: nothing is ever written outside display memory.
void EgaWriteByte(uint32_t offset, uint8_t value);
void EgaFillBytes(uint32_t offset, uint8_t value, uint32_t count);
void EgaWriteBytes(uint32_t offset, const uint8_t* src, uint32_t count);

// Video BIOS int 10h AX=1002h: sixteen palette registers and the border colour at once.
void BiosSetAllPalette(const uint8_t table[17]);

// The 24-bit RGB (0xRRGGBB) that a 6-bit EGA colour value shows as.
uint32_t EgaRgb(uint8_t value);

// Converts a page to 640 x 350 host pixels (0xFFRRGGBB) through the palette in force.
// Table-driven: a byte of each plane gives eight colour indices, which pick the host colours
// (with SSSE3 sixteen pixels at once, else two at a time from a table of pixel pairs).
void EgaRenderPage(int page, uint32_t* out);
void EgaRenderPagePairs(int page, uint32_t* out);

// A page as converted last, beside the display memory it was converted from: converting again
// redoes only the scan lines whose four planes differ from those kept. Another palette or
// another page redoes every line.
struct EgaFrame {
  std::vector<uint32_t> Pixels;  // 640 x 350 host pixels; empty until the first conversion
  std::vector<uint8_t> Lines;    // each scan line's bytes of planes 0-3, 80 bytes each
  uint8_t Palette[16] = {};
  int Page = -1;
};
// The scan lines [First, First + Count) that a conversion changed; Count 0 when none.
struct EgaLineSpan {
  int First = 0, Count = 0;
};
// Brings frame up to date with the page and returns the span of lines that changed.
EgaLineSpan EgaRenderChanged(EgaFrame& frame, int page);
// The same for the kept lines alone, for a host that is given the lines straight into its own
// memory (EgaRenderLines); the frame's pixels are then made afresh by the next EgaRenderChanged.
EgaLineSpan EgaChangedLines(EgaFrame& frame, int page);
// Scan lines first to first + count - 1 of a page into out, rows pitch pixels apart.
void EgaRenderLines(int page, int first, int count, uint32_t* out, int pitch);
// The same, one pixel at a time through EgaPixel: the reference for tests and the benchmark.
void EgaRenderPageBitLoop(int page, uint32_t* out);

// The colour index (0-15) of one pixel of a page, read across the four planes; 0 off the screen.
uint8_t EgaPixel(int page, int x, int y);
