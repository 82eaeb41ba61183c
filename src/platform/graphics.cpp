// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The BGI-style graphics kernel: state, modes, pages, palette, viewport, fills, lines, pixels and
// image blocks, drawing straight into the planes of display memory (ega.hpp). Text is in
// graphics_text.cpp. Everything is clipped to the screen, and to the viewport when its clip flag
// is set; nothing writes outside the active page's 28,000 bytes of each plane.
#include "platform/graphics.hpp"

#include <algorithm>
#include <cstring>

#include "platform/ega.hpp"
#include "platform/graphics_internal.hpp"
#include "platform/host.hpp"

GraphicsState Graph;

// Compiled-in driver and fonts: tags that the registration functions recognise.
const uint8_t EgaVgaDriverProc[] = {'E', 'G', 'A', 'V', 'G', 'A', 0};
const uint8_t TriplexFontProc[] = {'T', 'R', 'I', 'P', 0};
const uint8_t SmallFontProc[] = {'L', 'I', 'T', 'T', 0};

namespace {
constexpr int16_t grError = -11;
constexpr int16_t grInvalidDriver = -4;
constexpr int16_t grInvalidFont = -13;

// The default palette of the EGA 640 x 350 mode (the BIOS's standard sixteen colours).
constexpr int8_t kDefaultPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

bool g_changed = false;  // some byte of display memory changed during the current operation

int Sgn(int v) { return (v > 0) - (v < 0); }

void LoadRegisters() {
  uint8_t table[17];
  for (int i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(Graph.Palette[i]) & 0x3F;
  table[16] = Ega.Border;
  BiosSetAllPalette(table);
}
}  // namespace

// ---- Internal drawing primitives (graphics_internal.hpp) -----------------------------------

GfxClip GfxClipRect() {
  if (Graph.ViewClip) return {Graph.ViewX1, Graph.ViewY1, Graph.ViewX2, Graph.ViewY2};
  return {0, 0, EgaWidth - 1, EgaHeight - 1};
}

void GfxPlot(int x, int y, unsigned colour) {
  uint32_t off = EgaPageOffset[Graph.ActivePage & 1] + uint32_t(y) * EgaBytesPerLine + (x >> 3);
  uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
  for (int p = 0; p < EgaPlaneCount; ++p) {
    uint8_t& b = Ega.Planes[p][off];
    uint8_t v = (colour >> p & 1) ? (b | mask) : (b & ~mask);
    if (v != b) b = v, g_changed = true;
  }
}

void GfxPlotClipped(int x, int y, unsigned colour, const GfxClip& c) {
  if (x < c.X1 || x > c.X2 || y < c.Y1 || y > c.Y2) return;
  GfxPlot(x, y, colour);
}

void GfxFillRect(int x1, int y1, int x2, int y2, unsigned colour, const GfxClip& c) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, c.X1), x2 = std::min(x2, c.X2);
  y1 = std::max(y1, c.Y1), y2 = std::min(y2, c.Y2);
  if (x1 > x2 || y1 > y2) return;
  int b1 = x1 >> 3, b2 = x2 >> 3;
  uint8_t m1 = static_cast<uint8_t>(0xFF >> (x1 & 7));
  uint8_t m2 = static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
  if (b1 == b2) m1 &= m2;
  for (int y = y1; y <= y2; ++y) {
    uint32_t line = EgaPageOffset[Graph.ActivePage & 1] + uint32_t(y) * EgaBytesPerLine;
    for (int p = 0; p < EgaPlaneCount; ++p) {
      uint8_t* row = &Ega.Planes[p][line];
      uint8_t fill = (colour >> p & 1) ? 0xFF : 0x00;
      auto put = [&](int i, uint8_t mask) {
        uint8_t v = static_cast<uint8_t>((row[i] & ~mask) | (fill & mask));
        if (v != row[i]) row[i] = v, g_changed = true;
      };
      put(b1, m1);
      if (b2 > b1) {
        for (int i = b1 + 1; i < b2; ++i) put(i, 0xFF);
        put(b2, m2);
      }
    }
  }
}

void GfxLine(int x1, int y1, int x2, int y2, unsigned colour, const GfxClip& c) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = Sgn(x2 - x1), sy = Sgn(y2 - y1);
  int err = dx + dy;
  for (;;) {
    GfxPlotClipped(x1, y1, colour, c);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
}

void GfxCommit() {
  if (g_changed) ++Ega.DrawSerial;
  g_changed = false;
}

// ---- Registration, modes and state ----------------------------------------------------------

int16_t RegisterBGIdriver(const void* driver) {
  return driver == EgaVgaDriverProc ? EGA : grInvalidDriver;
}

int16_t RegisterBGIfont(const void* font) {
  if (font == TriplexFontProc) return TriplexFont;
  if (font == SmallFontProc) return SmallFont;
  return grInvalidFont;
}

void DetectGraph(int16_t& driver, int16_t& mode) {
  // The adapter test: a host that cannot open a display has no adapter.
  if (Host* host = CurrentHost(); host && !host->OpenDisplay()) {
    driver = grNotDetected, mode = 0;
    Graph.Result = grNotDetected;
    return;
  }
  driver = EGA, mode = EGAHi;
  Graph.Result = grOk;
}

void InitGraph(int16_t& driver, int16_t& mode, std::string_view) {
  if (driver == Detect) DetectGraph(driver, mode);
  if (driver != EGA && driver != VGA) {
    Graph.Result = grNotDetected;
    return;
  }
  // A VGA runs in the same EGA 640 x 350 two-page mode.
  driver = EGA, mode = EGAHi;
  // Setting the mode clears display memory and leaves the sequencer in its default state.
  std::memset(Ega.Planes, 0, sizeof Ega.Planes);
  Ega.MapMask = 0x0F;
  Ega.VisualPage = 0;
  Ega.Border = 0;
  Graph.ActivePage = 0;
  Graph.Initialised = true;
  GraphDefaults();
  ++Ega.DrawSerial;
  Graph.Result = grOk;
}

int16_t GraphResult() {
  int16_t r = Graph.Result;
  Graph.Result = grOk;
  return r;
}

void CloseGraph() {
  if (Host* host = CurrentHost()) host->CloseDisplay();
  Graph.Initialised = false;
}

void GraphDefaults() {
  std::memcpy(Graph.Palette, kDefaultPalette, 16);
  LoadRegisters();
  Graph.Colour = 15;
  Graph.BkColour = 0;
  Graph.FillPattern = SolidFill, Graph.FillColour = 15;
  Graph.LineStyle = SolidLn, Graph.LinePattern = 0xFFFF, Graph.LineThickness = NormWidth;
  Graph.Font = DefaultFont, Graph.Direction = HorizDir, Graph.CharSize = 1;
  Graph.ViewX1 = 0, Graph.ViewY1 = 0, Graph.ViewX2 = EgaWidth - 1, Graph.ViewY2 = EgaHeight - 1;
  Graph.ViewClip = true;
  Graph.CurX = 0, Graph.CurY = 0;
}

void GraphReset() {
  Graph = GraphicsState{};
  Graph.CharSize = 1;
  Graph.Colour = 15;
  Graph.FillPattern = SolidFill, Graph.FillColour = 15;
  Graph.LineThickness = NormWidth, Graph.LinePattern = 0xFFFF;
  Graph.ViewX2 = EgaWidth - 1, Graph.ViewY2 = EgaHeight - 1;
  Graph.ViewClip = true;
  std::memcpy(Graph.Palette, kDefaultPalette, 16);
  g_changed = false;
  EgaReset();
}

int16_t GetMaxX() { return EgaWidth - 1; }
int16_t GetMaxY() { return EgaHeight - 1; }

// ---- Pages -----------------------------------------------------------------------------------

void SetActivePage(uint16_t page) {
  if (page > 1) {
    Graph.Result = grError;
    return;
  }
  Graph.ActivePage = page;
}

void SetVisualPage(uint16_t page) {
  if (page > 1) {
    Graph.Result = grError;
    return;
  }
  if (Ega.VisualPage != page) {
    Ega.VisualPage = static_cast<uint8_t>(page);
    ++Ega.DrawSerial;
  }
}

uint16_t GetActivePage() { return Graph.ActivePage; }
uint16_t GetVisualPage() { return Ega.VisualPage; }

void ClearDevice() {
  uint32_t base = EgaPageOffset[Graph.ActivePage & 1];
  for (int p = 0; p < EgaPlaneCount; ++p) {
    uint8_t* page = &Ega.Planes[p][base];
    bool dirty = false;
    for (uint32_t i = 0; i < EgaPageBytes && !dirty; ++i) dirty = page[i] != 0;
    if (dirty) std::memset(page, 0, EgaPageBytes), g_changed = true;
  }
  GfxCommit();
  Graph.CurX = 0, Graph.CurY = 0;
}

// ---- Viewport and colours --------------------------------------------------------------------

void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip) {
  if (x1 < 0 || y1 < 0 || x2 > GetMaxX() || y2 > GetMaxY() || x1 > x2 || y1 > y2) {
    Graph.Result = grError;
    return;
  }
  Graph.ViewX1 = x1, Graph.ViewY1 = y1, Graph.ViewX2 = x2, Graph.ViewY2 = y2;
  Graph.ViewClip = clip;
  Graph.CurX = 0, Graph.CurY = 0;
}

void ClearViewPort() {
  GfxFillRect(Graph.ViewX1, Graph.ViewY1, Graph.ViewX2, Graph.ViewY2, 0,
              {Graph.ViewX1, Graph.ViewY1, Graph.ViewX2, Graph.ViewY2});
  GfxCommit();
  Graph.CurX = 0, Graph.CurY = 0;
}

void SetColor(uint16_t colour) { Graph.Colour = colour & 15; }
uint16_t GetColor() { return Graph.Colour; }

void SetBkColor(uint16_t colour) {
  // Palette register 0 shows the colour that the kernel's palette gives index `colour`.
  Graph.BkColour = colour & 15;
  uint8_t v = static_cast<uint8_t>(Graph.Palette[Graph.BkColour]) & 0x3F;
  if (Ega.Palette[0] != v) {
    Ega.Palette[0] = v;
    ++Ega.DrawSerial;
  }
}

void SetFillStyle(uint16_t pattern, uint16_t colour) {
  Graph.FillPattern = pattern;
  Graph.FillColour = colour & 15;
}

void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
  Graph.LineStyle = style;
  Graph.LinePattern = pattern;
  Graph.LineThickness = thickness == ThickWidth ? ThickWidth : NormWidth;
}

void SetAllPalette(const PaletteType& palette) {
  // The kernel's copy takes the entries given (a negative entry keeps its colour); then all
  // sixteen registers are loaded from the copy.
  int n = std::min<int>(palette.Size, 16);
  for (int i = 0; i < n; ++i) {
    if (palette.Colors[i] >= 0) Graph.Palette[i] = static_cast<int8_t>(palette.Colors[i] & 0x3F);
  }
  LoadRegisters();
}

void GetDefaultPalette(PaletteType& palette) {
  palette.Size = 16;
  std::memcpy(palette.Colors, kDefaultPalette, 16);
  palette.Colors[16] = 0;
}

// ---- Fills, lines and pixels -----------------------------------------------------------------

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // EmptyFill (0) fills with the background, index 0; every other pattern is drawn solid.
  unsigned colour = Graph.FillPattern == 0 ? 0 : Graph.FillColour;
  GfxFillRect(Graph.ViewX1 + x1, Graph.ViewY1 + y1, Graph.ViewX1 + x2, Graph.ViewY1 + y2, colour,
              GfxClipRect());
  GfxCommit();
}

namespace {
// A line in the current style; 3 pixels wide runs three parallel lines, stacked across the
// line's major direction and centred on it.
void StyledLine(int x1, int y1, int x2, int y2) {
  GfxClip c = GfxClipRect();
  unsigned colour = Graph.Colour;
  if (Graph.LineThickness != ThickWidth) {
    GfxLine(x1, y1, x2, y2, colour, c);
  } else if (std::abs(x2 - x1) >= std::abs(y2 - y1)) {
    for (int d = -1; d <= 1; ++d) GfxLine(x1, y1 + d, x2, y2 + d, colour, c);
  } else {
    for (int d = -1; d <= 1; ++d) GfxLine(x1 + d, y1, x2 + d, y2, colour, c);
  }
}
}  // namespace

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  StyledLine(Graph.ViewX1 + x1, Graph.ViewY1 + y1, Graph.ViewX1 + x2, Graph.ViewY1 + y2);
  GfxCommit();
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  int ax1 = Graph.ViewX1 + std::min(x1, x2), ax2 = Graph.ViewX1 + std::max(x1, x2);
  int ay1 = Graph.ViewY1 + std::min(y1, y2), ay2 = Graph.ViewY1 + std::max(y1, y2);
  GfxClip c = GfxClipRect();
  unsigned colour = Graph.Colour;
  // w = 0 for thin lines, 1 for the 3-pixel frame: each side is a bar 2w + 1 wide centred on
  // the side, reaching w past the corners, so the corners are covered fully.
  int w = Graph.LineThickness == ThickWidth ? 1 : 0;
  GfxFillRect(ax1 - w, ay1 - w, ax2 + w, ay1 + w, colour, c);  // top
  GfxFillRect(ax1 - w, ay2 - w, ax2 + w, ay2 + w, colour, c);  // bottom
  GfxFillRect(ax1 - w, ay1 - w, ax1 + w, ay2 + w, colour, c);  // left
  GfxFillRect(ax2 - w, ay1 - w, ax2 + w, ay2 + w, colour, c);  // right
  GfxCommit();
}

void PutPixel(int16_t x, int16_t y, uint16_t colour) {
  GfxPlotClipped(Graph.ViewX1 + x, Graph.ViewY1 + y, colour & 15, GfxClipRect());
  GfxCommit();
}

uint16_t GetPixel(int16_t x, int16_t y) {
  int ax = Graph.ViewX1 + x, ay = Graph.ViewY1 + y;
  if (ax < 0 || ax >= EgaWidth || ay < 0 || ay >= EgaHeight) return 0;
  return EgaPixel(Graph.ActivePage, ax, ay);
}

// ---- Image blocks ------------------------------------------------------------------------------
// A block: width - 1 and height - 1 as 16-bit words, then for each row the four planes' bits,
// (width + 7) / 8 bytes a plane, the most significant bit leftmost.

namespace {
constexpr uint32_t kImageHeader = 4;

uint32_t ImageBytes(int w, int h) {
  return kImageHeader + uint32_t(EgaPlaneCount) * uint32_t((w + 7) / 8) * uint32_t(h);
}

// Copy mode for a block wholly inside the clip rectangle: each destination byte takes the eight
// block bits that land on it, under a mask at the block's left and right ends. Reads stay
// inside the block's own row.
void PutRowsCopy(const uint8_t* src, int w, int h, int rowBytes, int ax1, int ay1, uint32_t base) {
  int ax2 = ax1 + w - 1;
  int first = ax1 >> 3, last = ax2 >> 3;
  uint8_t firstMask = static_cast<uint8_t>(0xFF >> (ax1 & 7));
  uint8_t lastMask = static_cast<uint8_t>(0xFF << (7 - (ax2 & 7)));
  for (int r = 0; r < h; ++r) {
    for (int p = 0; p < EgaPlaneCount; ++p, src += rowBytes) {
      uint8_t* row = &Ega.Planes[p][base + uint32_t(ay1 + r) * EgaBytesPerLine];
      for (int t = first; t <= last; ++t) {
        int i0 = t * 8 - ax1;  // block bit that lands on the byte's leftmost pixel
        uint8_t v;
        if (i0 < 0) {
          v = static_cast<uint8_t>(src[0] >> -i0);
        } else {
          int q = i0 >> 3, sh = i0 & 7;
          v = static_cast<uint8_t>(src[q] << sh);
          if (sh && q + 1 < rowBytes) v |= static_cast<uint8_t>(src[q + 1] >> (8 - sh));
        }
        uint8_t mask = 0xFF;
        if (t == first) mask &= firstMask;
        if (t == last) mask &= lastMask;
        uint8_t nb = static_cast<uint8_t>((row[t] & ~mask) | (v & mask));
        if (nb != row[t]) row[t] = nb, g_changed = true;
      }
    }
  }
}
}  // namespace

uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  uint32_t size = ImageBytes(std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
  if (size > 0xFFFF) {  // a block must fit in one 64 KiB segment
    Graph.Result = grError;
    return 0;
  }
  return static_cast<uint16_t>(size);
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* block) {
  int ax1 = Graph.ViewX1 + std::min(x1, x2), ax2 = Graph.ViewX1 + std::max(x1, x2);
  int ay1 = Graph.ViewY1 + std::min(y1, y2), ay2 = Graph.ViewY1 + std::max(y1, y2);
  int w = ax2 - ax1 + 1, h = ay2 - ay1 + 1;
  if (ImageBytes(w, h) > 0xFFFF) {  // ImageSize refused it: the caller's block is no such size
    Graph.Result = grError;
    return;
  }
  auto* out = static_cast<uint8_t*>(block);
  out[0] = uint8_t(w - 1), out[1] = uint8_t((w - 1) >> 8);
  out[2] = uint8_t(h - 1), out[3] = uint8_t((h - 1) >> 8);
  int rowBytes = (w + 7) / 8;
  uint8_t* dst = out + kImageHeader;
  uint32_t base = EgaPageOffset[Graph.ActivePage & 1];
  if (ax1 >= 0 && ax2 < EgaWidth && ay1 >= 0 && ay2 < EgaHeight) {
    // On the screen: whole bytes, shifted into place. The byte after a line's end that the shift
    // reads still lies inside the plane (the page ends 4,768 bytes before the plane does).
    int sh = ax1 & 7, first = ax1 >> 3;
    uint8_t lastMask = static_cast<uint8_t>(0xFF << (8 * rowBytes - w));
    for (int y = ay1; y <= ay2; ++y) {
      for (int p = 0; p < EgaPlaneCount; ++p, dst += rowBytes) {
        const uint8_t* src = &Ega.Planes[p][base + uint32_t(y) * EgaBytesPerLine + first];
        for (int j = 0; j < rowBytes; ++j)
          dst[j] = static_cast<uint8_t>(sh ? (src[j] << sh | src[j + 1] >> (8 - sh)) : src[j]);
        dst[rowBytes - 1] &= lastMask;
      }
    }
    return;
  }
  for (int y = ay1; y <= ay2; ++y) {
    bool rowOn = y >= 0 && y < EgaHeight;
    for (int p = 0; p < EgaPlaneCount; ++p, dst += rowBytes) {
      std::memset(dst, 0, rowBytes);
      if (!rowOn) continue;  // off the screen: stored as colour 0
      const uint8_t* src = &Ega.Planes[p][base + uint32_t(y) * EgaBytesPerLine];
      int lo = std::max(ax1, 0), hi = std::min(ax2, EgaWidth - 1);
      for (int x = lo; x <= hi; ++x) {
        if (src[x >> 3] & (0x80 >> (x & 7))) {
          int i = x - ax1;
          dst[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
        }
      }
    }
  }
}

void PutImage(int16_t x, int16_t y, const void* block, uint16_t mode) {
  const auto* in = static_cast<const uint8_t*>(block);
  int w = (in[0] | in[1] << 8) + 1, h = (in[2] | in[3] << 8) + 1;
  int rowBytes = (w + 7) / 8;
  int ax1 = Graph.ViewX1 + x, ay1 = Graph.ViewY1 + y;
  GfxClip c = GfxClipRect();
  int lo = std::max(ax1, c.X1), hi = std::min(ax1 + w - 1, c.X2);
  uint32_t base = EgaPageOffset[Graph.ActivePage & 1];
  const uint8_t* src = in + kImageHeader;
  if (mode == CopyPut && lo == ax1 && hi == ax1 + w - 1 && ay1 >= c.Y1 && ay1 + h - 1 <= c.Y2) {
    PutRowsCopy(src, w, h, rowBytes, ax1, ay1, base);
    GfxCommit();
    return;
  }
  for (int r = 0; r < h; ++r) {
    int ay = ay1 + r;
    if (ay < c.Y1 || ay > c.Y2) {
      src += EgaPlaneCount * rowBytes;
      continue;
    }
    for (int p = 0; p < EgaPlaneCount; ++p, src += rowBytes) {
      uint8_t* row = &Ega.Planes[p][base + uint32_t(ay) * EgaBytesPerLine];
      for (int ax = lo; ax <= hi; ++ax) {
        int i = ax - ax1;
        bool s = src[i >> 3] & (0x80 >> (i & 7));
        uint8_t m = static_cast<uint8_t>(0x80 >> (ax & 7));
        uint8_t& b = row[ax >> 3];
        bool d = b & m;
        bool v;
        switch (mode) {
          case 1:
            v = d != s;
            break;  // XorPut
          case 2:
            v = d || s;
            break;  // OrPut
          case 3:
            v = d && s;
            break;  // AndPut
          case 4:
            v = !s;
            break;  // NotPut
          default:
            v = s;
            break;  // CopyPut
        }
        uint8_t nb = v ? (b | m) : (b & ~m);
        if (nb != b) b = nb, g_changed = true;
      }
    }
  }
  GfxCommit();
}
