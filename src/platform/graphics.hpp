// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The BGI-style graphics kernel: 640 x 350 in 16 colours with two pages, drawing into
// display memory (ega.hpp). Coordinates are relative to the viewport; drawing is clipped to the
// screen always, and to the viewport when its clip flag is set.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Driver and mode numbers.
constexpr int16_t Detect = 0;
constexpr int16_t EGA = 3;
constexpr int16_t VGA = 9;
constexpr int16_t EGAHi = 1;  // 640 x 350, 16 colours, pages 0 and 1
constexpr int16_t grOk = 0;
constexpr int16_t grNotDetected = -2;

// Styles.
constexpr uint16_t SolidFill = 1;
constexpr uint16_t SolidLn = 0;
constexpr uint16_t NormWidth = 1;
constexpr uint16_t ThickWidth = 3;
constexpr uint16_t DefaultFont = 0;
constexpr uint16_t TriplexFont = 1;
constexpr uint16_t SmallFont = 2;
constexpr uint16_t HorizDir = 0;
constexpr uint16_t CopyPut = 0;

// Compiled-in driver and fonts, registered at start-up so no file is read at run time.
extern const uint8_t EgaVgaDriverProc[];
extern const uint8_t TriplexFontProc[];
extern const uint8_t SmallFontProc[];
int16_t RegisterBGIdriver(const void* driver);  // negative: failure
int16_t RegisterBGIfont(const void* font);      // negative: failure; else the font number

void DetectGraph(int16_t& driver, int16_t& mode);  // reports 0/0 when the host has no display
void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
int16_t GraphResult();
void CloseGraph();
void GraphDefaults();
int16_t GetMaxX();
int16_t GetMaxY();

void SetActivePage(uint16_t page);
void SetVisualPage(uint16_t page);
uint16_t GetActivePage();
uint16_t GetVisualPage();

void ClearDevice();
void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip);
void ClearViewPort();

void SetColor(uint16_t colour);
uint16_t GetColor();
void SetBkColor(uint16_t colour);
void SetFillStyle(uint16_t pattern, uint16_t colour);
void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness);

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void PutPixel(int16_t x, int16_t y, uint16_t colour);
uint16_t GetPixel(int16_t x, int16_t y);

// Text is code page 437. The point is the text's top-left corner.
void SetTextStyle(uint16_t font, uint16_t direction, uint16_t size);
void OutTextXY(int16_t x, int16_t y, std::string_view text);
void MoveTo(int16_t x, int16_t y);
void OutText(std::string_view text);
int16_t TextWidth(std::string_view text);
int16_t TextHeight(std::string_view text);

// Image blocks: an opaque copy of a screen rectangle. 16-bit byte size.
uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* block);
void PutImage(int16_t x, int16_t y, const void* block, uint16_t mode);

struct PaletteType {
  uint8_t Size;
  int8_t Colors[17];
};
void SetAllPalette(const PaletteType& palette);
void GetDefaultPalette(PaletteType& palette);

// Resets the kernel to its never-initialised state (tests run many games in one process).
void GraphReset();

// The kernel's state, one plain record (GraphReset restores it whole).
struct GraphicsState {
  bool Initialised;
  int16_t Result;  // GraphResult
  uint16_t ActivePage;
  int16_t ViewX1, ViewY1, ViewX2, ViewY2;  // screen coordinates, inclusive
  bool ViewClip;
  uint16_t Colour, BkColour, FillPattern, FillColour;
  uint16_t LineStyle, LinePattern, LineThickness;
  uint16_t Font, Direction, CharSize;
  int16_t CurX, CurY;  // the current point, viewport-relative
  int8_t Palette[16];  // the kernel's copy of the palette (SetAllPalette, SetBkColor)
};
extern GraphicsState Graph;
