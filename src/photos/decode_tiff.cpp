// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// TIFF through libtiff, reading through our own file functions (never mapped), the first
// directory only. The size checked is the one libtiff reports, so it is the size decoded; a
// directory that names a tag twice is refused outright, as the two could be read either way.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <memory>
#include <vector>

#include "photos/decode.hpp"

namespace {

// A single allocation libtiff may make (a strip or a tile, decoded).
constexpr tmsize_t kTiffMaxAlloc = 512 << 20;

struct TiffIo {
  FILE* File;
  int64_t Size;
  std::string Error;  // the first error libtiff reported
};

tmsize_t TiffRead(thandle_t h, void* into, tmsize_t n) {
  auto* io = static_cast<TiffIo*>(h);
  return static_cast<tmsize_t>(std::fread(into, 1, static_cast<size_t>(n), io->File));
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* io = static_cast<TiffIo*>(h);
  int64_t at = static_cast<int64_t>(offset);
  if (whence == SEEK_CUR) at += static_cast<int64_t>(std::ftell(io->File));
  if (whence == SEEK_END) at += io->Size;
  if (!SeekPhotoFile(io->File, at)) return static_cast<toff_t>(-1);
  return static_cast<toff_t>(at);
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<toff_t>(static_cast<TiffIo*>(h)->Size); }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffErrorHandler(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* io = static_cast<TiffIo*>(user);
  if (io->Error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    io->Error = text;
  }
  return 1;  // handled: nothing on the terminal
}
int TiffWarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The first directory, read as the file's own bytes: a tag named twice is refused.
std::string CheckDirectory(FILE* f, int64_t size) {
  uint8_t d[8];
  if (!ReadPhotoFileAt(f, 0, d, 8)) return kCutShort;
  bool le = d[0] == 'I';
  auto u16 = [&](const uint8_t* p) { return le ? Le16(p) : Be16(p); };
  auto u32 = [&](const uint8_t* p) { return le ? Le32(p) : Be32(p); };
  if (u16(d + 2) != 42) return kNotAPicture;  // BigTIFF and the like
  uint8_t countBytes[2];
  int64_t ifd = u32(d + 4);
  if (!ReadPhotoFileAt(f, ifd, countBytes, 2)) return kCutShort;
  uint32_t count = u16(countBytes);
  // The entries and the offset of the next directory after them.
  std::vector<uint8_t> entries(static_cast<size_t>(count) * 12 + 4);
  if (!ReadPhotoFileAt(f, ifd + 2, entries.data(), entries.size())) return kCutShort;
  std::vector<uint32_t> tags(count);
  for (uint32_t e = 0; e < count; ++e) {
    const uint8_t* p = &entries[static_cast<size_t>(e) * 12];
    tags[e] = u16(p);
    // A value too long for the entry lies elsewhere in the file, and must lie within it.
    uint32_t type = u16(p + 2);
    int64_t unit = type == 3 || type == 8                               ? 2
                   : type == 4 || type == 9 || type == 11 || type == 13 ? 4
                   : type == 5 || type == 10 || type == 12              ? 8
                   : type == 1 || type == 2 || type == 6 || type == 7   ? 1
                                                                        : 0;
    int64_t bytes = unit * static_cast<int64_t>(u32(p + 4));
    if (bytes > 4 && static_cast<int64_t>(u32(p + 8)) + bytes > size) return kCutShort;
  }
  std::sort(tags.begin(), tags.end());
  if (std::adjacent_find(tags.begin(), tags.end()) != tags.end())
    return std::string(kCutShort) + " (the TIFF directory names a tag twice)";
  return {};
}

struct TiffCloser {
  TIFF* Tiff;
  ~TiffCloser() {
    if (Tiff != nullptr) TIFFClose(Tiff);
  }
};

std::string TiffFailure(const TiffIo& io, const char* what) {
  const std::string& m = io.Error.empty() ? std::string(what) : io.Error;
  if (m.find("Read error") != std::string::npos || m.find("Not enough data") != std::string::npos ||
      m.find("end of file") != std::string::npos || m.find("Premature") != std::string::npos ||
      m.find("Cannot read") != std::string::npos || m.find("past end") != std::string::npos)
    return std::string(kCutShort) + " (" + m + ")";
  return "cannot decode the TIFF: " + m;
}

}  // namespace

std::string DecodeTiff(FILE* f, int64_t size, RowTarget& target) {
  if (std::string why = CheckDirectory(f, size); !why.empty()) return why;
  if (!SeekPhotoFile(f, 0)) return kCutShort;
  // Nothing goes to the terminal: the tool reports in one line of its own.
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  TiffIo io{f, size, {}};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kTiffMaxAlloc);
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffErrorHandler, &io);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarningHandler, &io);
  TIFF* tif = TIFFClientOpenExt("photo", "rm", &io, TiffRead, TiffWrite, TiffSeek, TiffClose,
                                TiffSize, TiffMap, TiffUnmap, options);
  TIFFOpenOptionsFree(options);
  if (tif == nullptr) return TiffFailure(io, "not a TIFF libtiff reads");
  TiffCloser closer{tif};
  uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  if (std::string why = CheckSize(width, height); !why.empty()) return why;
  char message[1024] = {};
  TIFFRGBAImage image;
  if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&image, tif, 1, message)) {
    if (io.Error.empty()) io.Error = message;
    return TiffFailure(io, "cannot decode");
  }
  struct ImageEnd {
    TIFFRGBAImage* Image;
    ~ImageEnd() { TIFFRGBAImageEnd(Image); }
  } end{&image};
  // The rows as stored, top first; the orientation is applied with every other format's.
  int orientation = image.orientation;
  image.req_orientation = image.orientation;
  target.SetOrientation(orientation);
  // A band of rows at a time, a whole number of strips or tiles, so each is decoded once.
  uint32_t band = 0;
  if (TIFFIsTiled(tif))
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
  else
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
  band = std::clamp<uint32_t>(band, 1, height);
  std::unique_ptr<uint32_t[]> raster(new uint32_t[static_cast<size_t>(width) * band]);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
  target.Start(static_cast<int>(width), static_cast<int>(height));
  int first = target.FirstRow(), last = target.LastRow();
  for (uint32_t y0 = 0; y0 < height; y0 += band) {
    uint32_t rows = std::min(band, height - y0);
    if (static_cast<int>(y0 + rows) <= first) continue;
    if (static_cast<int>(y0) > last) break;
    image.row_offset = static_cast<int>(y0);
    image.col_offset = 0;
    if (!TIFFRGBAImageGet(&image, raster.get(), width, rows))
      return TiffFailure(io, "cannot decode");
    for (uint32_t r = 0; r < rows; ++r) {
      // Colour comes premultiplied by its alpha: shown over black already.
      const uint32_t* p = &raster[static_cast<size_t>(r) * width];
      for (uint32_t x = 0; x < width; ++x) {
        rgb[x * 3] = static_cast<uint8_t>(TIFFGetR(p[x]));
        rgb[x * 3 + 1] = static_cast<uint8_t>(TIFFGetG(p[x]));
        rgb[x * 3 + 2] = static_cast<uint8_t>(TIFFGetB(p[x]));
      }
      target.Row(static_cast<int>(y0 + r), rgb.data());
    }
  }
  // Errors libtiff only reported (a strip it could not read in full) count too.
  if (!io.Error.empty()) return TiffFailure(io, "cannot decode");
  return {};
}
