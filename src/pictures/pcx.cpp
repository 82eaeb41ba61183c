// The PCX reader. Decoded bytes go straight into the planes of page 0 in the order of the
// format's byte-by-byte walk, runs crossing plane and scan lines included. Away from the end of
// the chunk buffer a literal span of up to eight bytes, or a run of up to eight, takes one store.
#include "pictures/pcx.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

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

// Bit 7 of each byte: with bit 6 shifted onto it, set where a byte is 192 or more.
constexpr uint64_t kTopBits = 0x8080808080808080u;
constexpr uint64_t kEveryByte = 0x0101010101010101u;

uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
void Store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Decodes the codes that lie wholly in the buffer before its last 16 bytes (so that no refill
// falls due) while the picture lasts. Each store writes eight bytes at the write position, of
// which only the first ones belong to the code; the rest are overwritten by the codes after it.
// What a store covers beyond the code's bytes is saved in `before` just before a store first
// reaches it, so that the plane line can be put right past its end and wherever decoding leaves
// it half done: memory ends as if each byte had been written on its own.
void DecodeSpans(PcxDecoding& d) {
  if constexpr (std::endian::native != std::endian::little) return;
  if (d.Avail <= 16) return;
  static uint8_t before[256 + 16];  // by the byte's place in the plane line
  const uint8_t* in = d.Chunk + d.Pos;
  const uint8_t* const inEnd = d.Chunk + d.Avail - 16;
  const uint32_t bytesPerLine = d.BytesPerLine;
  while (d.J <= kLastLine && in < inEnd) {
    // Lines before 350 lie well inside page 0, stores beyond their end included.
    uint8_t* const line = &Ega.Planes[d.K][80 * d.J];
    uint8_t* const end = line + bytesPerLine;
    uint8_t* out = line + d.X;
    uint8_t* reached = out;  // the first byte no store has reached
    auto save = [&]() { Store8(before + (reached - line), Load8(reached)); };
    Store8(before + bytesPerLine, Load8(end));
    auto putBack = [&](uint8_t* from) {
      for (uint8_t* p = from; p < reached; ++p) *p = before[p - line];
    };
    enum { Buffer, LineDone, RunOn } stop = Buffer;
    while (in < inEnd) {
      // The literal bytes up to the next count byte, at most eight.
      uint64_t v = Load8(in);
      uint32_t n = static_cast<uint32_t>(std::countr_zero(v & v << 1 & kTopBits)) / 8;
      n = std::min(n, static_cast<uint32_t>(end - out));
      save();
      Store8(out, v);
      reached = out + 8;
      out += n;
      in += n;
      if (out == end) {
        stop = LineDone;
        break;
      }
      if (n == 8) continue;
      // A count byte and its data byte.
      uint32_t count = in[0] & 63u;
      uint8_t b = in[1];
      in += 2;
      if (count > end - out) {  // the run goes on in the next plane line
        stop = RunOn;
        putBack(out);
        d.X = static_cast<uint32_t>(out - line);
        Emit(d, b, count);
        break;
      }
      uint64_t w = b * kEveryByte;
      save();
      Store8(out, w);
      reached = out + 8;
      for (uint32_t i = 8; i < count; i += 8) {
        save();
        Store8(out + i, w);
        reached = out + i + 8;
      }
      out += count;
      if (out == end) {
        stop = LineDone;
        break;
      }
    }
    if (stop == LineDone) {
      Store8(end, Load8(before + bytesPerLine));
      NextPlaneLine(d);
    } else if (stop == Buffer) {
      putBack(out);
      d.X = static_cast<uint32_t>(out - line);
    }
  }
  d.Pos = static_cast<uint32_t>(in - d.Chunk);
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
