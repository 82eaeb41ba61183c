// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The PCX format's steps taken literally, one byte at a time: what ReadPcx is compared with.
// Header-only, for the tests and the fuzz targets alike.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "pictures/pcx.hpp"
#include "platform/ega.hpp"

struct PcxWalk {
  PcxResult Result;
  std::unique_ptr<EgaState> Memory;  // planes and map mask as the reader leaves them
};

// `file` is the header and the data bytes that the reads gave, display memory `before` the
// read; `failsAfter`: the read after those bytes fails. Writes past page 0 are dropped and the
// walk stops where the data ends, as the reader does. A failed read counts once the reader asks
// for it: right after it has taken the last byte given.
inline PcxWalk WalkPcx(const std::vector<uint8_t>& file, const EgaState& before,
                       bool failsAfter = false) {
  PcxWalk out{PcxUnreadable, std::make_unique<EgaState>(before)};
  if (file.size() < 128) return out;
  uint32_t ymax = file[10] | file[11] << 8;
  uint32_t planes = file[65], bpl = file[66];
  if (ymax != 349 || planes == 0 || planes > 4 || bpl == 0) {
    out.Result = PcxNotEga;
    return out;
  }
  uint32_t j = 0, k = 0, x = 0;
  size_t pos = 128;
  while (j <= ymax && pos < file.size()) {
    uint8_t b = file[pos++];
    uint32_t count = 1;
    if (b >= 192) {
      if (pos >= file.size()) break;
      count = b & 63;
      b = file[pos++];
    }
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t at = 80 * j + x;
      if (at < 0x8000) out.Memory->Planes[k][at] = b;
      if (++x == bpl) {
        x = 0;
        if (++k == planes) {
          k = 0;
          ++j;
        }
      }
    }
  }
  out.Memory->MapMask = static_cast<uint8_t>(1u << k);
  out.Result = failsAfter && pos == file.size() ? PcxUnreadable : PcxLoaded;
  return out;
}
