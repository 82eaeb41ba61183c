// Placeholder kernel: replaced by the real one.
#include "platform/graphics.hpp"

const uint8_t EgaVgaDriverProc[] = {1};
const uint8_t TriplexFontProc[] = {1};
const uint8_t SmallFontProc[] = {2};
int16_t RegisterBGIdriver(const void*) { return 0; }
int16_t RegisterBGIfont(const void* f) { return f == SmallFontProc ? 2 : 1; }
void DetectGraph(int16_t& driver, int16_t& mode) { driver = EGA, mode = EGAHi; }
void InitGraph(int16_t&, int16_t&, std::string_view) {}
int16_t GraphResult() { return grOk; }
void CloseGraph() {}
void GraphDefaults() {}
int16_t GetMaxX() { return 639; }
int16_t GetMaxY() { return 349; }
void SetActivePage(uint16_t) {}
void SetVisualPage(uint16_t) {}
uint16_t GetActivePage() { return 0; }
uint16_t GetVisualPage() { return 0; }
void ClearDevice() {}
void SetViewPort(int16_t, int16_t, int16_t, int16_t, bool) {}
void ClearViewPort() {}
void SetColor(uint16_t) {}
uint16_t GetColor() { return 15; }
void SetBkColor(uint16_t) {}
void SetFillStyle(uint16_t, uint16_t) {}
void SetLineStyle(uint16_t, uint16_t, uint16_t) {}
void Bar(int16_t, int16_t, int16_t, int16_t) {}
void Line(int16_t, int16_t, int16_t, int16_t) {}
void Rectangle(int16_t, int16_t, int16_t, int16_t) {}
void PutPixel(int16_t, int16_t, uint16_t) {}
uint16_t GetPixel(int16_t, int16_t) { return 0; }
void SetTextStyle(uint16_t, uint16_t, uint16_t) {}
void OutTextXY(int16_t, int16_t, std::string_view) {}
void MoveTo(int16_t, int16_t) {}
void OutText(std::string_view) {}
int16_t TextWidth(std::string_view t) { return static_cast<int16_t>(8 * t.size()); }
int16_t TextHeight(std::string_view) { return 8; }
uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return static_cast<uint16_t>(4 + 4 * ((x2 - x1 + 8) / 8) * (y2 - y1 + 1));
}
void GetImage(int16_t, int16_t, int16_t, int16_t, void*) {}
void PutImage(int16_t, int16_t, const void*, uint16_t) {}
void SetAllPalette(const PaletteType&) {}
void GetDefaultPalette(PaletteType& p) { p = PaletteType{}; }
void GraphReset() {}
