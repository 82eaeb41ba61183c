// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The PCX reader. Decoded bytes go straight into the planes of page 0 in the order of the
// format's byte-by-byte walk, runs crossing plane and scan lines included. Away from the end of
// the chunk buffer a literal span of up to eight bytes, or a run of up to eight, takes one store.
#include "pictures/pcx.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "platform/graphics.hpp"

namespace {
constexpr uint32_t kChunkBytes = 12800;
constexpr uint16_t kPlaneSelect[4] = {0x0102, 0x0202, 0x0402, 0x0802};
constexpr int8_t kStandardPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr uint32_t kLastLine = 349;
// Page 0's share of the segment: odd headers (tiny lines, long runs) can push a run's surplus
// many lines past 349, but never into page 1.
constexpr uint32_t kPageEnd = 0x8000;

void StartReading() {
  SetActivePage(0);
  PaletteType palette{};
  palette.Size = 16;
  for (int i = 0; i < 16; ++i) palette.Colors[i] = kStandardPalette[i];
  SetAllPalette(palette);
}

int32_t ReadFromFile(void* context, uint8_t* buffer, uint32_t count) {
  return ByteFileRead(*static_cast<ByteFile*>(context), buffer, count);
}

struct MemoryBytes {
  const uint8_t* Data;
  size_t Left;
};

int32_t ReadFromMemory(void* context, uint8_t* buffer, uint32_t count) {
  auto* m = static_cast<MemoryBytes*>(context);
  uint32_t n = m->Left < count ? static_cast<uint32_t>(m->Left) : count;
  std::memcpy(buffer, m->Data, n);
  m->Data += n;
  m->Left -= n;
  return static_cast<int32_t>(n);
}

// One decoding: the chunk buffer with its read position, and the write position (line J,
// plane K, byte X of the plane line).
struct PcxDecoding {
  const PcxSource* Source;
  uint32_t Planes, BytesPerLine;
  uint8_t* Chunk;
  uint32_t Pos, Avail;
  bool Failed;
  uint32_t J, K, X;
};

void NextPlaneLine(PcxDecoding& d) {
  d.X = 0;
  if (++d.K == d.Planes) {
    d.K = 0;
    ++d.J;
  }
}

// Takes the next byte; false once the file has no more. The buffer is refilled as soon as its
// last byte has been taken, as the chunked reads of the format's readers do.
bool TakeByte(PcxDecoding& d, uint8_t& b) {
  if (d.Pos >= d.Avail) return false;
  b = d.Chunk[d.Pos++];
  if (d.Pos == d.Avail) {
    int32_t got = d.Source->Read(d.Source->Context, d.Chunk, kChunkBytes);
    d.Failed = got < 0;
    d.Avail = d.Failed ? 0 : static_cast<uint32_t>(got);
    d.Pos = 0;
  }
  return true;
}

// Writes count copies of b from the write position on, moving on a plane or a scan line each
// time one is full. Past line 349 (a run's surplus) nothing goes beyond page 0.
void Emit(PcxDecoding& d, uint8_t b, uint32_t count) {
  while (count > 0) {
    uint32_t n = std::min(count, d.BytesPerLine - d.X);
    uint32_t at = 80 * d.J + d.X;
    if (at < kPageEnd) std::memset(&Ega.Planes[d.K][at], b, std::min(n, kPageEnd - at));
    d.X += n;
    count -= n;
    if (d.X == d.BytesPerLine) NextPlaneLine(d);
  }
}

constexpr uint64_t kEveryByte = 0x0101010101010101u;

uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
void Store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// The 64 bytes from p as two masks, bit i for byte i: 192 or more (`high`), exactly C0h (`c0`).
void SortBytes(const uint8_t* p, uint64_t& high, uint64_t& c0) {
#if defined(__SSE2__)
  const __m128i top = _mm_set1_epi8(static_cast<char>(0xC0));
  high = c0 = 0;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    auto bits = [](__m128i m) { return uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(m))}; };
    high |= bits(_mm_cmpeq_epi8(_mm_and_si128(v, top), top)) << (16 * i);
    c0 |= bits(_mm_cmpeq_epi8(v, top)) << (16 * i);
  }
#else
  // Eight bytes at a time: a flag in bit 0 of each byte, gathered into one byte by a multiply.
  // With bit 6 shifted onto bit 7, bit 7 of a byte is set where the byte is 192 or more.
  constexpr uint64_t kTopBits = 0x8080808080808080u;
  auto gather = [](uint64_t flags) { return (flags * 0x0102040810204080u) >> 56; };
  high = c0 = 0;
  for (int i = 0; i < 8; ++i) {
    uint64_t w = Load8(p + 8 * i);
    high |= gather((w & w << 1 & kTopBits) >> 7) << (8 * i);
    uint64_t x = w ^ 0xC0C0C0C0C0C0C0C0u;  // zero where a byte is C0h
    uint64_t nonzero = (((x & ~kTopBits) + ~kTopBits) | x) & kTopBits;
    c0 |= gather((nonzero ^ kTopBits) >> 7) << (8 * i);
  }
#endif
}

// The count bytes among 64 bytes given which are 192 or more, and whether the byte before them
// was a count byte (`carry`, updated for the next 64). A count byte is a byte of 192 or more that
// is not the data byte of a count byte before it: in a row of such bytes, the first, the third
// and so on.
uint64_t CountBytes(uint64_t high, uint64_t& carry) {
  constexpr uint64_t kEvenBits = 0x5555555555555555u;
  high &= ~carry;
  uint64_t rowStarts = high & ~(high << 1);
  // Adding a row's lowest bit carries through the whole row and clears it: the rows that start
  // on an even bit, whose count bytes are on even bits; the others have theirs on odd bits.
  uint64_t evenRows = high & ~(high + (rowStarts & kEvenBits));
  uint64_t counts = (evenRows & kEvenBits) | (high & ~evenRows & ~kEvenBits);
  carry = counts >> 63;
  return counts;
}

// The exact steps for the n literals from src on, across plane lines, ending with the picture.
// Returns where the literals it did not take begin.
const uint8_t* LiteralsExactly(PcxDecoding& d, const uint8_t* src, uint32_t n) {
  while (n > 0 && d.J <= kLastLine) {
    uint32_t k = std::min(n, d.BytesPerLine - d.X);
    std::memcpy(&Ega.Planes[d.K][80 * d.J + d.X], src, k);
    d.X += k;
    src += k;
    n -= k;
    if (d.X == d.BytesPerLine) NextPlaneLine(d);
  }
  return src;
}

// Sixteen bytes from src at out: DecodeSpans writes two words for each literal span and run.
void Put16(uint8_t* out, const uint8_t* src) {
  Store8(out, Load8(src));
  Store8(out + 8, Load8(src + 8));
}
void Fill16(uint8_t* out, uint64_t run) {
  Store8(out, run);
  Store8(out + 8, run);
}

// The plane line being decoded by DecodeSpans: lines before 350 lie well inside page 0, stores
// beyond their end included. What the stores may cover beyond the line's end, and for a line
// that may be left half done the rest of the line too, is kept in Before.
struct SpanLine {
  uint8_t* Line;
  uint8_t* End;
  uint8_t* Out;  // the write position
  bool Whole;    // the rest of the line kept
  bool RunsOfZero;
  const uint8_t* BlocksEnd;
  uint8_t Before[256 + 16];  // by the byte's place in the plane line
};

void EnterLine(const PcxDecoding& d, SpanLine& s, const uint8_t* src) {
  s.Line = &Ega.Planes[d.K][80 * d.J];
  s.End = s.Line + d.BytesPerLine;
  s.Out = s.Line + d.X;
  Put16(s.Before + d.BytesPerLine, s.End);
  // The blocks finish the line unless they end first: every code gives at least one byte from
  // at most two, a run of 0 excepted.
  s.Whole = s.RunsOfZero || s.BlocksEnd - src < 2 * (s.End - s.Out);
  if (s.Whole) std::memcpy(s.Before + d.X, s.Out, d.BytesPerLine - d.X);
}

// The line is full: what the stores covered beyond its end is put back, and the next begins.
// False once the picture is complete.
bool FinishLine(PcxDecoding& d, SpanLine& s, const uint8_t* src) {
  Put16(s.End, s.Before + d.BytesPerLine);
  NextPlaneLine(d);
  if (d.J > kLastLine) return false;
  EnterLine(d, s, src);
  return true;
}

// Leaves a line half done to the exact steps: what the stores covered past the write position
// is put back.
void LeaveLine(PcxDecoding& d, SpanLine& s) {
  if (s.Whole) Put16(s.Out, s.Before + (s.Out - s.Line));
  Put16(s.End, s.Before + d.BytesPerLine);
  d.X = static_cast<uint32_t>(s.Out - s.Line);
}

// A code of DecodeSpans that its four stores cannot take: a literal span or a run of more than
// 16 bytes, or one that reaches the end of the plane line. Returns where the next code starts,
// or once the picture is complete, the first literal not taken.
__attribute__((noinline)) const uint8_t* LongCode(PcxDecoding& d, SpanLine& s, const uint8_t* src,
                                                  const uint8_t* code) {
  ptrdiff_t gap = code - src;
  for (ptrdiff_t room; gap >= (room = s.End - s.Out);) {
    for (ptrdiff_t k = 0; k < room; k += 16) Put16(s.Out + k, src + k);
    src += room;
    gap -= room;
    if (!FinishLine(d, s, src)) return src;
  }
  for (ptrdiff_t k = 0; k < gap; k += 16) Put16(s.Out + k, src + k);
  s.Out += gap;
  src = code + 2;
  ptrdiff_t count = code[0] & 63;
  const uint64_t run = code[1] * kEveryByte;
  for (ptrdiff_t room; count >= (room = s.End - s.Out);) {
    for (ptrdiff_t k = 0; k < room; k += 16) Fill16(s.Out + k, run);
    count -= room;
    if (!FinishLine(d, s, src)) {
      Emit(d, code[1], static_cast<uint32_t>(count));  // the surplus after line 349
      return src;
    }
  }
  for (ptrdiff_t k = 0; k < count; k += 16) Fill16(s.Out + k, run);
  s.Out += count;
  return src;
}

// Decodes the codes in whole 64-byte blocks of the buffer before its last 16 bytes (so that no
// refill falls due) while the picture lasts. The blocks' count bytes are found first, so the
// literal span before each one and its run are known at once, and most codes take four stores
// straight into the plane line. A store may cover bytes beyond its code's, which the codes
// after it write over; at the end of the line and where the exact byte-wise steps take over
// the line is put right from SpanLine::Before, so that memory ends as if each byte had been
// written on its own.
void DecodeSpans(PcxDecoding& d) {
  if constexpr (std::endian::native != std::endian::little) return;
  if (d.Avail < d.Pos + 64 + 16) return;
  static uint64_t counts[kChunkBytes / 64];
  static SpanLine s;
  const uint32_t blocks = (d.Avail - 16 - d.Pos) / 64;
  const uint8_t* const first = d.Chunk + d.Pos;
  const uint8_t* src = first;  // where the next code starts
  s.BlocksEnd = first + 64 * blocks;
  s.RunsOfZero = false;
  uint64_t carry = 0;
  for (uint32_t i = 0; i < blocks; ++i) {
    uint64_t high, c0;
    SortBytes(first + 64 * i, high, c0);
    counts[i] = CountBytes(high, carry);
    s.RunsOfZero |= (counts[i] & c0) != 0;
  }

  EnterLine(d, s, src);
  uint8_t* out = s.Out;
  uint8_t* end = s.End;
  bool complete = false;
  for (uint32_t i = 0; i < blocks && !complete; ++i) {
    const uint8_t* const block = first + 64 * i;
    for (uint64_t c = counts[i]; c != 0; c &= c - 1) {
      const uint8_t* const code = block + std::countr_zero(c);
      const ptrdiff_t gap = code - src;  // the literals before the count byte
      const ptrdiff_t count = code[0] & 63;
      if (gap <= 16 && count <= 16 && gap + count < end - out) {
        Put16(out, src);
        Fill16(out + gap, code[1] * kEveryByte);
        out += gap + count;
        src = code + 2;
        continue;
      }
      s.Out = out;
      src = LongCode(d, s, src, code);
      out = s.Out;
      end = s.End;
      if (d.J > kLastLine) {
        complete = true;
        break;
      }
    }
  }
  if (!complete) {
    s.Out = out;
    LeaveLine(d, s);
    if (src < s.BlocksEnd) src = LiteralsExactly(d, src, static_cast<uint32_t>(s.BlocksEnd - src));
  }
  d.Pos = static_cast<uint32_t>(src - d.Chunk);
}
}  // namespace

PcxResult DecodePcx(const PcxSource& source) {
  uint8_t header[128];
  if (source.Read(source.Context, header, 128) != 128) return PcxUnreadable;
  if ((header[10] | header[11] << 8) != kLastLine) return PcxNotEga;
  PcxDecoding d{};
  d.Source = &source;
  d.Planes = header[65];
  d.BytesPerLine = header[66];  // the high byte at 67 is not read
  // The plane table has four entries, and a line of 0 bytes would never advance.
  if (d.Planes == 0 || d.Planes > 4 || d.BytesPerLine == 0) return PcxNotEga;

  static uint8_t chunk[kChunkBytes];
  d.Chunk = chunk;
  PortOutWord(0x3C4, kPlaneSelect[0]);
  int32_t got = source.Read(source.Context, chunk, kChunkBytes);
  if (got < 0) return PcxUnreadable;
  d.Avail = static_cast<uint32_t>(got);

  while (d.J <= kLastLine) {
    DecodeSpans(d);
    if (d.J > kLastLine) break;
    // Near the end of the buffer: one code at a time, byte by byte.
    uint8_t b;
    if (!TakeByte(d, b)) break;
    uint32_t count = 1;
    if (b >= 0xC0) {
      count = b & 63;
      if (d.Failed || !TakeByte(d, b)) break;  // a count byte whose data byte the file never gave
    }
    Emit(d, b, count);
    if (d.Failed) break;
  }
  // Every plane change sent its word; the last one is what the map mask holds.
  PortOutWord(0x3C4, kPlaneSelect[d.K]);
  ++Ega.DrawSerial;
  return d.Failed ? PcxUnreadable : PcxLoaded;
}

PcxResult ReadPcx(std::string_view name) {
  StartReading();
  ByteFile file;
  std::string fileName(name);
  fileName += ".PCX";
  if (!ByteFileOpen(file, fileName)) return PcxUnreadable;
  PcxResult result = DecodePcx(PcxSource{ReadFromFile, &file});
  ByteFileClose(file);
  return result;
}

PcxResult ReadPcxBytes(const uint8_t* data, size_t size) {
  StartReading();
  MemoryBytes bytes{data, size};
  return DecodePcx(PcxSource{ReadFromMemory, &bytes});
}
