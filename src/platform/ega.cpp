// EGA display memory, map mask and palette registers.
#include "platform/ega.hpp"

#include <cstring>

EgaState Ega;

namespace {
constexpr uint8_t kStandardPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
}

void EgaReset() {
  std::memset(Ega.Planes, 0, sizeof Ega.Planes);
  Ega.MapMask = 0x0F;
  std::memcpy(Ega.Palette, kStandardPalette, 16);
  Ega.Border = 0;
  Ega.VisualPage = 0;
  ++Ega.DrawSerial;
}

void PortOutWord(uint16_t port, uint16_t value) {
  // Sequencer: index 2 (map mask) in the low byte, the mask in the high byte.
  if (port == 0x3C4 && (value & 0xFF) == 2) Ega.MapMask = static_cast<uint8_t>(value >> 8) & 0x0F;
}

void EgaWriteByte(uint32_t offset, uint8_t value) {
  if (offset >= EgaPlaneSize) return;
  for (int p = 0; p < EgaPlaneCount; ++p) {
    if (Ega.MapMask & (1u << p)) Ega.Planes[p][offset] = value;
  }
  ++Ega.DrawSerial;
}

void EgaFillBytes(uint32_t offset, uint8_t value, uint32_t count) {
  if (offset >= EgaPlaneSize) return;
  if (count > EgaPlaneSize - offset) count = EgaPlaneSize - offset;
  for (int p = 0; p < EgaPlaneCount; ++p) {
    if (Ega.MapMask & (1u << p)) std::memset(&Ega.Planes[p][offset], value, count);
  }
  ++Ega.DrawSerial;
}

void EgaWriteBytes(uint32_t offset, const uint8_t* src, uint32_t count) {
  if (offset >= EgaPlaneSize) return;
  if (count > EgaPlaneSize - offset) count = EgaPlaneSize - offset;
  for (int p = 0; p < EgaPlaneCount; ++p) {
    if (Ega.MapMask & (1u << p)) std::memcpy(&Ega.Planes[p][offset], src, count);
  }
  ++Ega.DrawSerial;
}

void BiosSetAllPalette(const uint8_t table[17]) {
  for (int i = 0; i < 16; ++i) Ega.Palette[i] = table[i] & 0x3F;
  Ega.Border = table[16] & 0x3F;
  ++Ega.DrawSerial;
}

uint32_t EgaRgb(uint8_t v) {
  // Each gun: bit 0-2 (blue, green, red) adds two thirds, bit 3-5 one third (0, 55h, AAh, FFh).
  auto gun = [v](int hi, int lo) {
    return static_cast<uint32_t>(((v >> hi) & 1) * 0xAA + ((v >> lo) & 1) * 0x55);
  };
  return gun(2, 5) << 16 | gun(1, 4) << 8 | gun(0, 3);
}

uint8_t EgaPixel(int page, int x, int y) {
  uint32_t off = EgaPageOffset[page & 1] + static_cast<uint32_t>(y) * EgaBytesPerLine + x / 8;
  int bit = 7 - (x & 7);
  uint8_t c = 0;
  for (int p = 0; p < EgaPlaneCount; ++p) c |= ((Ega.Planes[p][off] >> bit) & 1) << p;
  return c;
}

void EgaRenderPage(int page, uint32_t* out) {
  uint32_t rgb[16];
  for (int i = 0; i < 16; ++i) rgb[i] = 0xFF000000u | EgaRgb(Ega.Palette[i]);
  for (int y = 0; y < EgaHeight; ++y) {
    for (int x = 0; x < EgaWidth; ++x) out[y * EgaWidth + x] = rgb[EgaPixel(page, x, y)];
  }
}
