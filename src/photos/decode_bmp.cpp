// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// BMP, read here with strict checks: the Windows and OS/2 headers, 1, 4 and 8 bits through a
// palette (8 and 4 also run-length coded), 16 and 32 bits through bit masks, and 24 bits; row by
// row, each row read where it lies. JPEG or PNG inside a BMP is refused.
#include <cstring>
#include <vector>

#include "photos/decode.hpp"

namespace {

// A bit mask turned into a shift and a width, to scale its field to 0-255.
struct Field {
  int Shift = 0, Bits = 0;
  uint32_t Mask = 0;
  explicit Field(uint32_t mask = 0) : Mask(mask) {
    if (mask == 0) return;
    while (!(mask & 1)) {
      mask >>= 1;
      ++Shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++Bits;
    }
  }
  bool Contiguous() const { return Mask == 0 || (Mask >> Shift) == ((1ull << Bits) - 1); }
  uint8_t Of(uint32_t pixel) const {
    if (Bits == 0) return 0;
    uint64_t v = (pixel & Mask) >> Shift;
    uint64_t max = (1ull << Bits) - 1;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

}  // namespace

std::string DecodeBmp(FILE* f, RowTarget& target) {
  uint8_t head[14 + 124] = {};
  if (!ReadPhotoFileAt(f, 0, head, 18)) return kCutShort;
  uint32_t dataOffset = Le32(head + 10);
  uint32_t infoSize = Le32(head + 14);
  if (infoSize != 12 && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 &&
      infoSize != 124)
    return "cannot decode the BMP: a header of " + std::to_string(infoSize) + " bytes";
  if (!ReadPhotoFileAt(f, 14, head + 14, infoSize)) return kCutShort;
  const uint8_t* h = head + 14;
  int64_t width, height;
  int bits;
  uint32_t compression = 0, coloursUsed = 0;
  if (infoSize == 12) {
    width = Le16(h + 4);
    height = Le16(h + 6);
    bits = static_cast<int>(Le16(h + 10));
  } else {
    width = static_cast<int32_t>(Le32(h + 4));
    height = static_cast<int32_t>(Le32(h + 8));
    bits = static_cast<int>(Le16(h + 14));
    compression = Le32(h + 16);
    coloursUsed = Le32(h + 32);
  }
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (std::string why = CheckSize(width, height); !why.empty()) return why;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return "cannot decode the BMP: " + std::to_string(bits) + " bits a pixel";
  // 0: plain; 1 and 2: run lengths of 8 and 4 bits, stored bottom-up; 3: bit masks (16 and 32
  // bits only). JPEG and PNG inside a BMP are refused.
  bool rle = compression == 1 || compression == 2;
  if (rle && (topDown || bits != (compression == 1 ? 8 : 4)))
    return "cannot decode the BMP: a run-length file of the wrong kind";
  if (compression != 0 && !rle && !(compression == 3 && (bits == 16 || bits == 32)))
    return "cannot decode the BMP: compressed files of this kind are not read";

  int64_t masksAt = 14 + infoSize;
  Field r, g, b, a;
  if (bits == 16) {
    r = Field(0x7C00);
    g = Field(0x03E0);
    b = Field(0x001F);
  } else if (bits == 32) {
    r = Field(0xFF0000);
    g = Field(0xFF00);
    b = Field(0xFF);
  }
  if (compression == 3) {
    uint8_t m[16] = {};
    if (infoSize >= 52) {
      std::memcpy(m, h + 40, 16);  // within the header
    } else {
      if (!ReadPhotoFileAt(f, masksAt, m, 12)) return kCutShort;
      masksAt += 12;
    }
    r = Field(Le32(m));
    g = Field(Le32(m + 4));
    b = Field(Le32(m + 8));
    a = Field(infoSize >= 56 ? Le32(m + 12) : 0);
    for (const Field* field : {&r, &g, &b, &a})
      if (!field->Contiguous()) return "cannot decode the BMP: a colour mask with gaps";
  }

  // The palette follows the header (and its masks).
  std::vector<uint8_t> palette(256 * 3, 0);
  if (bits <= 8) {
    uint32_t entries = coloursUsed == 0 ? (1u << bits) : coloursUsed;
    if (entries > (1u << bits)) return "cannot decode the BMP: more colours than its bits hold";
    size_t entrySize = infoSize == 12 ? 3 : 4;
    std::vector<uint8_t> raw(entries * entrySize);
    if (!ReadPhotoFileAt(f, masksAt, raw.data(), raw.size())) return kCutShort;
    for (uint32_t i = 0; i < entries; ++i) {
      palette[i * 3] = raw[i * entrySize + 2];
      palette[i * 3 + 1] = raw[i * entrySize + 1];
      palette[i * 3 + 2] = raw[i * entrySize];
    }
  }

  if (rle) {
    // Decoded whole, as the runs may skip about; what they never reach keeps colour 0.
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height, 0);
    if (!SeekPhotoFile(f, dataOffset)) return kCutShort;
    const bool four = compression == 2;
    int64_t x = 0, row = 0;  // row counted from the bottom, as stored
    auto put = [&](int index) {
      if (x < width && row < height)
        frame[static_cast<size_t>(height - 1 - row) * width + x] = static_cast<uint8_t>(index);
      ++x;
    };
    // Every pass takes at least two bytes of the file, so the file's end ends the loop.
    while (row < height) {
      int count = std::fgetc(f), value = std::fgetc(f);
      if (count == EOF || value == EOF) return kCutShort;
      if (count > 0) {
        for (int i = 0; i < count; ++i) put(!four ? value : (i & 1) ? value & 15 : value >> 4);
      } else if (value == 0) {
        x = 0;
        ++row;
      } else if (value == 1) {
        break;
      } else if (value == 2) {
        int dx = std::fgetc(f), dy = std::fgetc(f);
        if (dx == EOF || dy == EOF) return kCutShort;
        x += dx;
        row += dy;
      } else {
        int bytes = four ? (value + 1) / 2 : value;
        for (int i = 0; i < bytes; ++i) {
          int b = std::fgetc(f);
          if (b == EOF) return kCutShort;
          if (!four) {
            put(b);
          } else {
            put(b >> 4);
            if (2 * i + 1 < value) put(b & 15);
          }
        }
        if ((bytes & 1) && std::fgetc(f) == EOF) return kCutShort;  // runs end on a word
      }
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
    target.Start(static_cast<int>(width), static_cast<int>(height));
    for (int y = target.FirstRow(); y <= target.LastRow(); ++y) {
      for (int64_t i = 0; i < width; ++i)
        std::memcpy(&rgb[static_cast<size_t>(i) * 3],
                    &palette[frame[static_cast<size_t>(y) * width + i] * 3], 3);
      target.Row(y, rgb.data());
    }
    return {};
  }

  const size_t stride = static_cast<size_t>((width * bits + 31) / 32) * 4;
  std::vector<uint8_t> raw(stride), rgba(static_cast<size_t>(width) * 4),
      rgb(static_cast<size_t>(width) * 3);
  target.Start(static_cast<int>(width), static_cast<int>(height));
  for (int y = target.FirstRow(); y <= target.LastRow(); ++y) {
    int64_t stored = topDown ? y : height - 1 - y;
    if (!ReadPhotoFileAt(f, dataOffset + stored * static_cast<int64_t>(stride), raw.data(), stride))
      return kCutShort;
    for (int64_t x = 0; x < width; ++x) {
      uint8_t* out = &rgb[static_cast<size_t>(x) * 3];
      if (bits <= 8) {
        size_t bit = static_cast<size_t>(x) * bits;
        unsigned index = (raw[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        std::memcpy(out, &palette[index * 3], 3);
      } else if (bits == 24) {
        out[0] = raw[x * 3 + 2];
        out[1] = raw[x * 3 + 1];
        out[2] = raw[x * 3];
      } else {
        uint32_t p = bits == 16 ? Le16(&raw[x * 2]) : Le32(&raw[x * 4]);
        uint8_t* q = &rgba[static_cast<size_t>(x) * 4];
        q[0] = r.Of(p);
        q[1] = g.Of(p);
        q[2] = b.Of(p);
        q[3] = a.Bits > 0 ? a.Of(p) : 255;
      }
    }
    if (bits == 16 || bits == 32) RgbaToRgb(rgba.data(), static_cast<int>(width), rgb.data());
    target.Row(y, rgb.data());
  }
  return {};
}
