// The PCX reader. Decoding goes one plane line at a time into a small line buffer that is then
// written to display memory in one piece; the bytes land where the byte-by-byte walk of the
// format puts them, runs crossing plane and scan lines included.
#include "pictures/pcx.hpp"

#include <cstring>

#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "platform/graphics.hpp"

namespace {
constexpr uint32_t kChunkBytes = 12800;
constexpr uint16_t kPlaneSelect[4] = {0x0102, 0x0202, 0x0402, 0x0802};
constexpr int8_t kStandardPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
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

void WriteLine(uint32_t offset, const uint8_t* line, uint32_t count) {
  if (count == 0 || offset >= kPageEnd) return;
  if (count > kPageEnd - offset) count = kPageEnd - offset;
  EgaWriteBytes(offset, line, count);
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
}  // namespace

PcxResult DecodePcx(const PcxSource& source) {
  uint8_t header[128];
  if (source.Read(source.Context, header, 128) != 128) return PcxUnreadable;
  const uint32_t lastLine = header[10] | header[11] << 8;
  if (lastLine != 349) return PcxNotEga;
  const uint32_t planes = header[65];
  const uint32_t bytesPerLine = header[66];  // the high byte at 67 is not read
  // The plane table has four entries, and a line of 0 bytes would never advance.
  if (planes == 0 || planes > 4 || bytesPerLine == 0) return PcxNotEga;

  static uint8_t chunk[kChunkBytes];
  // One plane line being decoded, with room for a run that starts near its end.
  uint8_t line[256 + 64];  // x < 255 before each code, which adds at most 63
  uint32_t j = 0, k = 0, x = 0;
  PortOutWord(0x3C4, kPlaneSelect[0]);

  int32_t got = source.Read(source.Context, chunk, kChunkBytes);
  if (got < 0) return PcxUnreadable;
  uint32_t avail = static_cast<uint32_t>(got);
  uint32_t pos = 0;
  bool failed = false;

  // Takes the next byte; false once the file has no more. The buffer is refilled as soon as
  // its last byte has been taken, as the chunked reads of the format's readers do.
  auto take = [&](uint8_t& b) {
    if (pos >= avail) return false;
    b = chunk[pos++];
    if (pos == avail) {
      got = source.Read(source.Context, chunk, kChunkBytes);
      failed = got < 0;
      avail = failed ? 0 : static_cast<uint32_t>(got);
      pos = 0;
    }
    return true;
  };
  // Writes out every plane line the buffer has completed, moving on a plane or a scan line
  // each time; what a run put beyond the line's end starts the next one.
  auto completeLines = [&]() {
    while (x >= bytesPerLine) {
      WriteLine(80 * j, line, bytesPerLine);
      x -= bytesPerLine;
      std::memmove(line, line + bytesPerLine, x);
      if (++k == planes) {
        k = 0;
        ++j;
      }
      PortOutWord(0x3C4, kPlaneSelect[k]);
    }
  };

  while (j <= lastLine) {
    // Away from the end of the chunk both bytes of a code are at hand and taking them cannot
    // empty the buffer, so no refill can fall due there.
    while (pos + 2 < avail) {
      uint8_t b0 = chunk[pos], b1 = chunk[pos + 1];
      uint32_t isRun = b0 >= 0xC0;
      uint32_t count = isRun ? (b0 & 63u) : 1u;
      uint8_t b = isRun ? b1 : b0;
      pos += 1 + isRun;
      line[x] = b;  // x < bytesPerLine here; harmless for a count of 0
      // A fixed-size fill is inlined where one of count bytes would be a call; only the first
      // count bytes are kept, the rest is overwritten before the line is written out.
      if (count > 1) std::memset(line + x, b, 64);
      x += count;
      if (x >= bytesPerLine) {
        completeLines();
        if (j > lastLine) break;
      }
    }
    if (j > lastLine) break;
    uint8_t b;
    if (!take(b)) break;
    uint32_t count = 1;
    if (b >= 0xC0) {
      count = b & 63;
      if (failed || !take(b)) break;  // a count byte whose data byte the file never gave
    }
    std::memset(line + x, b, count);
    x += count;
    completeLines();
    if (failed) break;
  }
  // A plane line the data ended inside (or line 350 for a run's surplus) keeps what it got.
  WriteLine(80 * j, line, x);
  return failed ? PcxUnreadable : PcxLoaded;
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
