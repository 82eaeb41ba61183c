// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// What the decoders of outside files share: where their rows go, the size check every one of them
// makes before asking for pixel memory, and the reasons they give. Internal to src/photos.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

inline constexpr char kNotAPicture[] =
    "not a picture this program reads (PNG, JPEG, BMP, GIF, WebP, TIFF)";
inline constexpr char kCutShort[] = "the file is cut short or damaged";

inline uint32_t Be16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
inline uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[1] << 8 | p[0]); }
inline uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
inline uint32_t Le32(const uint8_t* p) { return Le16(p + 2) << 16 | Le16(p); }
inline uint32_t Le24(const uint8_t* p) {
  return static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
}

// Empty when a picture of w x h pixels is within the limits, otherwise the reason.
std::string CheckSize(int64_t w, int64_t h);

// Where decoded rows go: kept whole, or straight into the resampler.
class RowTarget {
 public:
  virtual ~RowTarget() = default;
  // JPEG can decode at n/8 of its size: the smallest n this target is content with.
  virtual int ScaleEighths(int /*width*/, int /*height*/) const { return 8; }
  virtual void Start(int width, int height) = 0;
  // The rows wanted, once started; the decoder may skip the others.
  virtual int FirstRow() const = 0;
  virtual int LastRow() const = 0;
  virtual void Row(int y, const uint8_t* rgb) = 0;
};

// Transparent parts show the letterbox black.
void RgbaToRgb(const uint8_t* rgba, int width, uint8_t* rgb);

enum class SdlFormat { Bmp, Gif, Tiff, Webp };
// The frame decoded whole by SDL2_image and handed on a row at a time; f is the whole file.
std::string DecodeWithSdl(FILE* f, SdlFormat type, RowTarget& target);
