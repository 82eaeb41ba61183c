// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// ReadPcx on arbitrary files, against the format's literal byte-by-byte walk: the same planes,
// map mask and result, and nothing in page 1. The same file is decoded a second time through
// reads of sizes and with a failing read chosen from its bytes, so that the ends of the
// reader's buffer fall everywhere.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_support.hpp"
#include "pictures/pcx.hpp"
#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "platform/graphics.hpp"
#include "support/pcx_walk.hpp"

namespace {
void ExpectWalk(const PcxWalk& want, PcxResult got) {
  if (got != want.Result || Ega.MapMask != want.Memory->MapMask ||
      std::memcmp(Ega.Planes, want.Memory->Planes, sizeof Ega.Planes) != 0)
    __builtin_trap();
}

struct Scheduled {
  const uint8_t* Data;
  size_t Size, Pos;
  uint32_t Seed;
  int Reads, FailAt;
};

uint32_t ReadSize(uint32_t seed, int read) {
  static const uint32_t kSizes[] = {1, 2, 15, 16, 17, 63, 64, 65, 79, 80, 81, 95, 143, 12799};
  return kSizes[(seed >> (read % 8 * 4) ^ read) % (sizeof kSizes / sizeof kSizes[0])];
}

int32_t ScheduledRead(void* context, uint8_t* buffer, uint32_t count) {
  auto* s = static_cast<Scheduled*>(context);
  int read = s->Reads++;
  if (read == s->FailAt) return -1;
  uint32_t n = read == 0 ? count : std::min(count, ReadSize(s->Seed, read));
  if (n > s->Size - s->Pos) n = static_cast<uint32_t>(s->Size - s->Pos);
  std::memcpy(buffer, s->Data + s->Pos, n);
  s->Pos += n;
  return static_cast<int32_t>(n);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile file("FUZZ.PCX", data, size);
  GraphReset();  // display memory cleared too
  FilesReset();
  auto before = std::make_unique<EgaState>(Ega);
  std::vector<uint8_t> bytes(data, data + size);
  PcxWalk whole = WalkPcx(bytes, *before);
  ExpectWalk(whole, ReadPcx("FUZZ"));
  if (!FuzzPlanesClearOutside(Ega.Planes, 0, 0x8000)) __builtin_trap();

  // The second reading: the bytes the reads give before the failing one, for the walk.
  uint32_t seed = 2166136261u;
  for (size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 16777619u;
  Scheduled s{data, size, 0, seed, 0, static_cast<int>(seed % 11)};  // 0 and 1: no failure
  if (s.FailAt < 2) s.FailAt = -1;
  size_t given = std::min<size_t>(size, 128);
  bool fails = false;
  for (int read = 1; size >= 128; ++read) {
    if (read == s.FailAt) {
      fails = true;
      break;
    }
    size_t n = std::min<size_t>(ReadSize(seed, read), size - given);
    if (n == 0) break;
    given += n;
  }
  std::memcpy(&Ega, before.get(), sizeof Ega);
  PcxWalk part = WalkPcx(std::vector<uint8_t>(data, data + given), *before, fails);
  ExpectWalk(part, DecodePcx(PcxSource{ScheduledRead, &s}));
  return 0;
}
