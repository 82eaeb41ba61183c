// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The orientation tag of an EXIF block: the first directory only, every offset checked.
#include "photos/decode.hpp"

int ExifOrientation(const uint8_t* data, size_t size) {
  if (size < 8) return 1;
  bool le;
  if (data[0] == 'I' && data[1] == 'I')
    le = true;
  else if (data[0] == 'M' && data[1] == 'M')
    le = false;
  else
    return 1;
  auto u16 = [&](size_t at) { return le ? Le16(data + at) : Be16(data + at); };
  auto u32 = [&](size_t at) { return le ? Le32(data + at) : Be32(data + at); };
  if (u16(2) != 42) return 1;
  size_t ifd = u32(4);
  if (ifd > size - 2) return 1;
  size_t count = u16(ifd);
  for (size_t e = 0; e < count; ++e) {
    size_t at = ifd + 2 + e * 12;
    if (at > size - 12) break;
    // Orientation: a SHORT, one of 1 to 8.
    if (u16(at) == 0x0112) {
      uint32_t v = u16(at + 2) == 3 ? u16(at + 8) : 0;
      return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
    }
  }
  return 1;
}
