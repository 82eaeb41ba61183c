// The SCR reader. The working storage is static: one block for the whole run of the program.
// Every read is checked against the buffer it fills and every table step against the table, so
// a malformed or short file ends in status 2 and no byte the file did not supply is decoded.
#include "pictures/scr.hpp"

#include <string>

#include "pictures/picture_files.hpp"
#include "platform/ega.hpp"
#include "platform/files.hpp"

namespace {
constexpr uint8_t kPlaneMasks[4] = {1, 4, 2, 8};
constexpr int16_t kPlaneBytes = 28000;
constexpr int16_t kLeafThreshold = 4096;
constexpr uint16_t kStageBytes = 256;

struct ScrWorkspace {
  uint8_t Status;
  uint8_t Header[17];  // 16 palette values and the border colour: the BIOS palette table
  uint16_t DataLength;
  int16_t OutputLeft;
  uint16_t TableCount;
  uint8_t Table[ScrMaxTableWords * 2];
  uint8_t PlaneData[ScrMaxPlaneData];
  uint8_t Stage[kStageBytes];  // literals on their way to display memory
};
ScrWorkspace Work;

bool ReadExactly(uint16_t handle, void* buffer, uint16_t count) {
  uint16_t got = 0;
  return DosRead(handle, buffer, count, got) && got == count;
}

bool ReadWord(uint16_t handle, uint16_t& value) {
  uint8_t b[2];
  if (!ReadExactly(handle, b, 2)) return false;
  value = static_cast<uint16_t>(b[0] | b[1] << 8);
  return true;
}

// One walk from the root, a bit a step, the bits given by next(bit) (false: none left). The
// root is taken as an inner node without the leaf test. False when a step leaves the table or
// the bits run out; a walk of more steps than the table has words is no path of a tree, so the
// steps are bounded too. steps returns the bits taken.
template <typename NextBit>
bool WalkTree(uint32_t tableEnd, uint32_t maxSteps, NextBit next, uint8_t& symbol, uint32_t& steps) {
  if (tableEnd < 2) return false;
  uint32_t node = 0;
  int16_t value = static_cast<int16_t>(Work.Table[0] | Work.Table[1] << 8);
  for (steps = 0; steps < maxSteps;) {
    uint32_t bit;
    if (!next(bit)) return false;
    ++steps;
    int64_t child = static_cast<int64_t>(node) + 2 + (bit ? 0 : value);
    if (child < 0 || child + 2 > static_cast<int64_t>(tableEnd)) return false;
    node = static_cast<uint32_t>(child);
    value = static_cast<int16_t>(Work.Table[node] | Work.Table[node + 1] << 8);
    if (value >= kLeafThreshold) {
      symbol = static_cast<uint8_t>(value & 0xFF);
      return true;
    }
  }
  return false;
}

// The walks of every 8-bit pattern, worked out once per file: a code of up to 8 bits is then
// one lookup. Patterns whose walk does not end in a leaf within them take the bit-by-bit walk,
// which also meets every error where it is.
struct QuickCode {
  uint8_t Symbol;
  uint8_t Bits;  // 0: walk bit by bit
};
QuickCode Quick[256];

void BuildQuickCodes() {
  for (uint32_t pattern = 0; pattern < 256; ++pattern) {
    uint32_t taken = 0;
    auto next = [&](uint32_t& bit) {
      if (taken == 8) return false;
      bit = (pattern >> (7 - taken++)) & 1;
      return true;
    };
    uint8_t symbol = 0;
    uint32_t steps = 0;
    bool leaf = WalkTree(Work.TableCount * 2u, Work.TableCount, next, symbol, steps);
    Quick[pattern] = leaf ? QuickCode{symbol, static_cast<uint8_t>(steps)} : QuickCode{0, 0};
  }
}

// The bit stream of one plane and the output position.
struct PlaneDecoder {
  uint32_t BitPos;  // bits taken from PlaneData
  uint32_t Length;  // bytes of PlaneData in use
  uint32_t Out;     // offset in segment A000h
  uint16_t Staged;

  void Flush() {
    if (Staged == 0) return;
    EgaWriteBytes(Out - Staged, Work.Stage, Staged);
    Staged = 0;
  }

  bool Symbol(uint8_t& symbol) {
    uint32_t byte = BitPos >> 3;
    if (byte + 1 < Length) {  // the next 8 bits lie within the data
      uint32_t pair = static_cast<uint32_t>(Work.PlaneData[byte] << 8 | Work.PlaneData[byte + 1]);
      const QuickCode& q = Quick[(pair >> (8 - (BitPos & 7))) & 0xFF];
      if (q.Bits) {
        BitPos += q.Bits;
        symbol = q.Symbol;
        return true;
      }
    }
    const uint32_t bitEnd = Length * 8;
    auto next = [this, bitEnd](uint32_t& bit) {
      if (BitPos >= bitEnd) return false;
      bit = (Work.PlaneData[BitPos >> 3] >> (7 - (BitPos & 7))) & 1;
      ++BitPos;
      return true;
    };
    uint32_t steps = 0;
    return WalkTree(Work.TableCount * 2u, Work.TableCount, next, symbol, steps);
  }

  bool Plane() {
    Work.OutputLeft = kPlaneBytes;
    while (Work.OutputLeft > 0) {
      uint8_t s;
      if (!Symbol(s)) return false;
      if (s != 0x00 && s != 0xFF) {
        Work.Stage[Staged++] = s;
        ++Out;
        --Work.OutputLeft;
        if (Staged == kStageBytes) Flush();
        continue;
      }
      uint8_t n;
      if (!Symbol(n)) return false;
      Flush();
      EgaFillBytes(Out, s, n + 1u);  // written whole, even past the plane's end
      Out += n + 1u;
      Work.OutputLeft = static_cast<int16_t>(Work.OutputLeft - (n + 1));
    }
    return true;
  }
};

// Reads the compressed planes; false for a failed or short read or malformed data.
bool ReadCompressed(uint16_t handle, uint32_t offset) {
  Work.Header[0] &= 0x3F;
  if (!ReadWord(handle, Work.TableCount)) return false;
  if (Work.TableCount > ScrMaxTableWords) return false;
  if (!ReadExactly(handle, Work.Table, static_cast<uint16_t>(Work.TableCount * 2))) return false;
  BuildQuickCodes();
  for (uint8_t mask : kPlaneMasks) {
    PortOutWord(0x3C4, static_cast<uint16_t>(mask << 8 | 2));
    if (!ReadWord(handle, Work.DataLength)) return false;
    if (Work.DataLength > ScrMaxPlaneData) return false;
    if (!ReadExactly(handle, Work.PlaneData, Work.DataLength)) return false;
    PlaneDecoder decoder{0, Work.DataLength, offset, 0};
    bool ok = decoder.Plane();
    decoder.Flush();  // what was decoded stays, as it would have been written byte by byte
    if (!ok) return false;
  }
  return true;
}
}  // namespace

uint16_t ReadScr(std::string_view name, uint16_t page) {
  std::string fileName(name);
  fileName += ".SCR";
  Work.Status = ScrCannotOpen;
  uint16_t handle = 0;
  if (!DosOpen(fileName, handle)) return Work.Status;
  Work.Status = ScrReadFailed;
  // A header cut short would bring stale palette values: it counts as a failed read.
  if (!ReadExactly(handle, Work.Header, 16)) {
    DosClose(handle);
    return Work.Status;
  }
  Work.Header[16] = 0;
  const uint32_t offset = page != 0 ? 0x8000 : 0x0000;

  bool ok = true;
  if ((Work.Header[0] & 0x80) == 0) {
    // Raw: a short read leaves the rest of the plane as it was, and later planes get nothing.
    for (uint8_t mask : kPlaneMasks) {
      PortOutWord(0x3C4, static_cast<uint16_t>(mask << 8 | 2));
      uint16_t got = 0;
      if (!DosRead(handle, Work.PlaneData, kPlaneBytes, got)) {
        ok = false;
        break;
      }
      if (got > 0) EgaWriteBytes(offset, Work.PlaneData, got);
    }
  } else {
    ok = ReadCompressed(handle, offset);
  }
  if (ok) {
    BiosSetAllPalette(Work.Header);
    Work.Status = ScrLoaded;
  }
  PortOutWord(0x3C4, 0x0F02);
  DosClose(handle);
  return Work.Status;
}
