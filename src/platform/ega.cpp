// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// EGA display memory, map mask and palette registers.
#include "platform/ega.hpp"

#include <cstddef>
#include <cstring>
#include <optional>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
  if (x < 0 || x >= EgaWidth || y < 0 || y >= EgaHeight) return 0;  // off the screen
  uint32_t off = EgaPageOffset[page & 1] + static_cast<uint32_t>(y) * EgaBytesPerLine + x / 8;
  int bit = 7 - (x & 7);
  uint8_t c = 0;
  for (int p = 0; p < EgaPlaneCount; ++p) c |= ((Ega.Planes[p][off] >> bit) & 1) << p;
  return c;
}

namespace {
// A byte of one plane gives one bit of eight pixels' colour indices. Spread[b] puts bit 7 - i
// of b into byte i (pixel i, in memory order), so the four planes' spreads, shifted by the plane
// number and ORed, hold eight 4-bit colour indices.
struct SpreadTable {
  uint64_t Spread[256];
  constexpr SpreadTable() : Spread() {
    for (int b = 0; b < 256; ++b) {
      uint8_t bytes[8] = {};
      for (int i = 0; i < 8; ++i) bytes[i] = (b >> (7 - i)) & 1;
      uint64_t v = 0;
      for (int i = 7; i >= 0; --i) v = v << 8 | bytes[i];
      Spread[b] = v;
    }
  }
};
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the spread table is in little-endian byte order");
constexpr SpreadTable kSpread;
}  // namespace

namespace {
// Pixel pairs: a byte holding two colour indices (low nibble left) gives two host pixels.
struct PairTable {
  alignas(8) uint32_t Pair[256][2];
  PairTable() {
    uint32_t rgb[16];
    for (int i = 0; i < 16; ++i) rgb[i] = 0xFF000000u | EgaRgb(Ega.Palette[i]);
    for (int i = 0; i < 256; ++i) Pair[i][0] = rgb[i & 15], Pair[i][1] = rgb[i >> 4];
  }
};

// Scan lines first to first + count - 1 of a page into out (the first of them).
void ConvertPairs(const PairTable& t, int page, int first, int count, uint32_t* out) {
  const uint32_t base = EgaPageOffset[page & 1] + static_cast<uint32_t>(first) * EgaBytesPerLine;
  const uint8_t* p0 = &Ega.Planes[0][base];
  const uint8_t* p1 = &Ega.Planes[1][base];
  const uint8_t* p2 = &Ega.Planes[2][base];
  const uint8_t* p3 = &Ega.Planes[3][base];
  const uint32_t bytes = static_cast<uint32_t>(count) * EgaBytesPerLine;
  for (uint32_t i = 0; i < bytes; ++i, out += 8) {
    uint64_t idx = kSpread.Spread[p0[i]] | kSpread.Spread[p1[i]] << 1 | kSpread.Spread[p2[i]] << 2 |
                   kSpread.Spread[p3[i]] << 3;
    uint8_t b[8];
    uint64_t packed = idx | idx >> 4;  // bytes 0, 2, 4, 6: pixel 2k low, pixel 2k + 1 high
    std::memcpy(b, &packed, 8);
    std::memcpy(out + 0, t.Pair[b[0]], 8);
    std::memcpy(out + 2, t.Pair[b[2]], 8);
    std::memcpy(out + 4, t.Pair[b[4]], 8);
    std::memcpy(out + 6, t.Pair[b[6]], 8);
  }
}
}  // namespace

void EgaRenderPagePairs(int page, uint32_t* out) {
  ConvertPairs(PairTable(), page, 0, EgaHeight, out);
}

#if defined(__x86_64__)
namespace {
// Sixteen pixels at a time: their colour indices select each colour channel from a 16-byte
// table with one byte shuffle (SSSE3), and unpacking interleaves the channels to 0xFFRRGGBB.
struct ShuffleTable {
  alignas(16) uint8_t Blue[16], Green[16], Red[16];
  ShuffleTable() {
    for (int i = 0; i < 16; ++i) {
      uint32_t c = EgaRgb(Ega.Palette[i]);
      Blue[i] = uint8_t(c), Green[i] = uint8_t(c >> 8), Red[i] = uint8_t(c >> 16);
    }
  }
};

__attribute__((target("ssse3"))) void ConvertShuffle(const ShuffleTable& t, int page, int first,
                                                     int count, uint32_t* out) {
  const __m128i tb = _mm_load_si128(reinterpret_cast<const __m128i*>(t.Blue));
  const __m128i tg = _mm_load_si128(reinterpret_cast<const __m128i*>(t.Green));
  const __m128i tr = _mm_load_si128(reinterpret_cast<const __m128i*>(t.Red));
  const __m128i alpha = _mm_set1_epi8(char(0xFF));
  const uint32_t base = EgaPageOffset[page & 1] + static_cast<uint32_t>(first) * EgaBytesPerLine;
  const uint8_t* p0 = &Ega.Planes[0][base];
  const uint8_t* p1 = &Ega.Planes[1][base];
  const uint8_t* p2 = &Ega.Planes[2][base];
  const uint8_t* p3 = &Ega.Planes[3][base];
  const uint32_t bytes = static_cast<uint32_t>(count) * EgaBytesPerLine;
  auto indices = [&](uint32_t i) {
    return kSpread.Spread[p0[i]] | kSpread.Spread[p1[i]] << 1 | kSpread.Spread[p2[i]] << 2 |
           kSpread.Spread[p3[i]] << 3;
  };
  static_assert(EgaBytesPerLine % 2 == 0);
  for (uint32_t i = 0; i < bytes; i += 2, out += 16) {
    __m128i idx = _mm_set_epi64x(int64_t(indices(i + 1)), int64_t(indices(i)));
    __m128i b = _mm_shuffle_epi8(tb, idx), g = _mm_shuffle_epi8(tg, idx),
            r = _mm_shuffle_epi8(tr, idx);
    __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
    __m128i raLo = _mm_unpacklo_epi8(r, alpha), raHi = _mm_unpackhi_epi8(r, alpha);
    auto* o = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(bgLo, raLo));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bgLo, raLo));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bgHi, raHi));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bgHi, raHi));
  }
}
const bool kHaveShuffle = [] {
  __builtin_cpu_init();  // this runs among the static constructors
  return __builtin_cpu_supports("ssse3") != 0;
}();
}  // namespace
#endif

namespace {
// The best conversion this processor has, its tables made once from the palette in force.
class LineConverter {
 public:
  void Convert(int page, int first, int count, uint32_t* out) const {
#if defined(__x86_64__)
    if (kHaveShuffle) return ConvertShuffle(shuffle_, page, first, count, out);
#endif
    ConvertPairs(pairs_, page, first, count, out);
  }

 private:
#if defined(__x86_64__)
  ShuffleTable shuffle_;
#endif
  PairTable pairs_;
};
}  // namespace

void EgaRenderPage(int page, uint32_t* out) { LineConverter().Convert(page, 0, EgaHeight, out); }

namespace {
// Whether a kept line (four planes' 80 bytes) equals the line of display memory at offset at.
// Whole words ORed without an early exit, so that the compiler makes vector code of it
// (WebAssembly's memcmp goes a word at a time, and took as long as converting).
bool SameLine(const uint8_t* kept, uint32_t at) {
  uint64_t diff = 0;
  for (int p = 0; p < EgaPlaneCount; ++p) {
    const uint8_t* now = &Ega.Planes[p][at];
    for (int i = 0; i < EgaBytesPerLine; i += 8) {
      uint64_t a, b;
      std::memcpy(&a, kept + p * EgaBytesPerLine + i, 8);
      std::memcpy(&b, now + i, 8);
      diff |= a ^ b;
    }
  }
  return diff == 0;
}
}  // namespace

namespace {
// Brings the kept lines of frame up to date with the page; onRun(first, count) for each run of
// lines that differ. Returns the span from the first changed line to the last.
template <typename OnRun>
EgaLineSpan UpdateLines(EgaFrame& frame, int page, bool all, OnRun onRun) {
  page &= 1;
  constexpr size_t LineBytes = EgaPlaneCount * EgaBytesPerLine;
  all = all || frame.Page != page || std::memcmp(frame.Palette, Ega.Palette, 16) != 0;
  if (frame.Lines.size() != LineBytes * EgaHeight) {
    frame.Lines.assign(LineBytes * EgaHeight, 0);
    all = true;
  }
  EgaLineSpan span;
  int run = -1;  // the first line of the run of changed lines being gathered
  for (int y = 0; y <= EgaHeight; ++y) {
    bool changed = false;
    if (y < EgaHeight) {
      uint8_t* kept = &frame.Lines[static_cast<size_t>(y) * LineBytes];
      const uint32_t at = EgaPageOffset[page] + static_cast<uint32_t>(y) * EgaBytesPerLine;
      changed = all || !SameLine(kept, at);
      if (changed) {
        for (int p = 0; p < EgaPlaneCount; ++p) {
          std::memcpy(kept + p * EgaBytesPerLine, &Ega.Planes[p][at], EgaBytesPerLine);
        }
      }
    }
    if (changed && run < 0) run = y;
    if (!changed && run >= 0) {
      onRun(run, y - run);
      if (span.Count == 0) span.First = run;
      span.Count = y - span.First;
      run = -1;
    }
  }
  frame.Page = page;
  std::memcpy(frame.Palette, Ega.Palette, 16);
  return span;
}
}  // namespace

EgaLineSpan EgaRenderChanged(EgaFrame& frame, int page) {
  bool fresh = frame.Pixels.size() != static_cast<size_t>(EgaWidth) * EgaHeight;
  if (fresh) frame.Pixels.assign(static_cast<size_t>(EgaWidth) * EgaHeight, 0);
  std::optional<LineConverter> converter;  // made at the first line that differs
  return UpdateLines(frame, page, fresh, [&](int first, int count) {
    if (!converter) converter.emplace();
    converter->Convert(page & 1, first, count,
                       &frame.Pixels[static_cast<size_t>(first) * EgaWidth]);
  });
}

EgaLineSpan EgaChangedLines(EgaFrame& frame, int page) {
  frame.Pixels.clear();  // no longer kept up to date: the next EgaRenderChanged redoes them all
  return UpdateLines(frame, page, false, [](int, int) {});
}

void EgaRenderLines(int page, int first, int count, uint32_t* out, int pitch) {
  LineConverter converter;
  if (pitch == EgaWidth) return converter.Convert(page & 1, first, count, out);
  for (int y = 0; y < count; ++y)
    converter.Convert(page & 1, first + y, 1, out + static_cast<ptrdiff_t>(y) * pitch);
}

void EgaRenderPageBitLoop(int page, uint32_t* out) {
  uint32_t rgb[16];
  for (int i = 0; i < 16; ++i) rgb[i] = 0xFF000000u | EgaRgb(Ega.Palette[i]);
  for (int y = 0; y < EgaHeight; ++y) {
    for (int x = 0; x < EgaWidth; ++x) out[y * EgaWidth + x] = rgb[EgaPixel(page, x, y)];
  }
}
