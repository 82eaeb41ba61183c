// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// What the decoders of outside files share: where their rows go, the size check every one of them
// makes with the decoding library's own numbers before asking for pixel memory, and the reasons
// they give. Each format has its own decoder file and library. Internal to src/photos.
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

// Empty when a picture of w x h pixels is within the limits, otherwise the reason.
std::string CheckSize(int64_t w, int64_t h);

// Where decoded rows go: kept whole, or straight into the resampler.
class RowTarget {
 public:
  virtual ~RowTarget() = default;
  // The EXIF or TIFF orientation (1-8) of the rows to come, told before ScaleEighths and Start.
  virtual void SetOrientation(int /*orientation*/) {}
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

// The orientation (1-8) an EXIF block in TIFF layout gives its picture; 1 when it gives none.
int ExifOrientation(const uint8_t* data, size_t size);

// Each decoder reads the whole file f from its start; size is the file's size when opened.
std::string DecodeJpeg(FILE* f, RowTarget& target);
std::string DecodePng(FILE* f, RowTarget& target);
std::string DecodeBmp(FILE* f, RowTarget& target);
std::string DecodeGif(FILE* f, RowTarget& target);
std::string DecodeTiff(FILE* f, int64_t size, RowTarget& target);
std::string DecodeWebp(FILE* f, int64_t size, RowTarget& target);

// The file services the decoders need, one implementation per system (photo_file_*.cpp).
// Opens path for reading only when it is a regular file, never waiting on a FIFO or a device;
// null and the reason otherwise. size is the file's size as opened.
FILE* OpenPhotoFile(const std::string& path, int64_t& size, std::string& why);
bool SeekPhotoFile(FILE* f, int64_t offset);
// Reads exactly n bytes at offset, or fails.
bool ReadPhotoFileAt(FILE* f, int64_t offset, void* into, size_t n);
