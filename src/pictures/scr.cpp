// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The SCR reader. Its working storage is static, kept for the whole run of the program.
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
bool WalkTree(uint32_t tableEnd, uint32_t maxSteps, NextBit next, uint8_t& symbol,
              uint32_t& steps) {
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

// Every code of up to 12 bits, worked out once per file so that it is then one lookup: the
// entry of a 12-bit pattern holds the symbol its walk ends on and the bits taken. Patterns whose
// walk leaves the table, outgrows the step bound or needs more bits keep 0 and take the bit-by-bit
// walk, which then meets the error where it is. The table is filled by following the tree from
// the root with the very steps and checks of WalkTree.
constexpr uint32_t kQuickBits = 12;
struct QuickCode {
  uint8_t Symbol;
  uint8_t Bits;  // 0: walk bit by bit
};
QuickCode Quick[1u << kQuickBits];

void FillQuickCodes(uint32_t node, int16_t value, uint32_t depth, uint32_t prefix) {
  const uint32_t tableEnd = Work.TableCount * 2u;
  for (uint32_t bit = 0; bit < 2; ++bit) {
    int64_t child = static_cast<int64_t>(node) + 2 + (bit ? 0 : value);
    if (child < 0 || child + 2 > static_cast<int64_t>(tableEnd)) continue;
    if (depth + 1 > Work.TableCount) continue;  // beyond the step bound
    uint32_t at = static_cast<uint32_t>(child);
    int16_t v = static_cast<int16_t>(Work.Table[at] | Work.Table[at + 1] << 8);
    uint32_t p = prefix << 1 | bit;
    if (v >= kLeafThreshold) {
      uint32_t spare = kQuickBits - (depth + 1);
      for (uint32_t i = p << spare; i < (p + 1) << spare; ++i) {
        Quick[i] = QuickCode{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(depth + 1)};
      }
    } else if (depth + 1 < kQuickBits) {
      FillQuickCodes(at, v, depth + 1, p);
    }
  }
}

void BuildQuickCodes() {
  for (QuickCode& q : Quick) q = QuickCode{0, 0};
  if (Work.TableCount == 0) return;
  FillQuickCodes(0, static_cast<int16_t>(Work.Table[0] | Work.Table[1] << 8), 0, 0);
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
    if (byte + 2 < Length) {  // the next 12 bits lie within the data
      const uint8_t* d = Work.PlaneData + byte;
      uint32_t bits = static_cast<uint32_t>(d[0] << 16 | d[1] << 8 | d[2]);
      const QuickCode& q = Quick[(bits >> (12 - (BitPos & 7))) & 0xFFF];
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
