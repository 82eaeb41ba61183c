// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// PNG through libpng, row by row; interlaced files are built whole first.
#include <png.h>

#include <cstring>
#include <vector>

#include "photos/convert_image.hpp"
#include "photos/decode.hpp"

namespace {

struct PngState {
  std::string Message;
  std::vector<uint8_t> Frame, Row, Rgb;  // the whole frame only for interlaced files
};

[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
  static_cast<PngState*>(png_get_error_ptr(png))->Message = message;
  png_longjmp(png, 1);
}
void PngWarn(png_structp, png_const_charp) {}

}  // namespace

std::string DecodePng(FILE* f, RowTarget& target) {
  // The header chunk is first in every PNG, where libpng reads it: its size is refused before
  // libpng, which would first insist on the chunk's checksum.
  uint8_t head[24];
  if (!ReadPhotoFileAt(f, 0, head, sizeof head) || std::memcmp(head + 12, "IHDR", 4) != 0)
    return kCutShort;
  if (std::string why = CheckSize(Be32(head + 16), Be32(head + 20)); !why.empty()) return why;
  if (!SeekPhotoFile(f, 0)) return kCutShort;
  PngState state;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngFail, PngWarn);
  if (png == nullptr) return "cannot decode the PNG: out of memory";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "cannot decode the PNG: out of memory";
  }
  PngState* s = &state;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    const std::string& m = s->Message;
    if (m.find("Read Error") != std::string::npos || m.find("Not enough") != std::string::npos ||
        m.find("CRC") != std::string::npos || m.find("truncated") != std::string::npos)
      return std::string(kCutShort) + " (" + m + ")";
    return "cannot decode the PNG: " + m;
  }
  // This bounds what libpng may take for text and colour-profile chunks.
  png_set_chunk_malloc_max(png, 16u << 20);
  // Every chunk's CRC is checked; zlib's own checksum over the same bytes would only repeat it.
#ifdef PNG_IGNORE_ADLER32
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_init_io(png, f);
  png_read_info(png, info);
  // The size as libpng will decode it, checked before any row memory is taken.
  if (std::string why = CheckSize(png_get_image_width(png, info), png_get_image_height(png, info));
      !why.empty()) {
    png_destroy_read_struct(&png, &info, nullptr);
    return why;
  }
  int width = static_cast<int>(png_get_image_width(png, info));
  int height = static_cast<int>(png_get_image_height(png, info));
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  int channels = png_get_channels(png, info);
  size_t rowBytes = png_get_rowbytes(png, info);
  if ((channels != 3 && channels != 4) || rowBytes != static_cast<size_t>(width) * channels)
    png_error(png, "unexpected pixel layout");
  target.Start(width, height);
  s->Rgb.resize(static_cast<size_t>(width) * 3);
  auto emit = [&](int y, const uint8_t* row) {
    if (channels == 4) {
      RgbaToRgb(row, width, s->Rgb.data());
      row = s->Rgb.data();
    }
    target.Row(y, row);
  };
  if (passes > 1) {
    // Interlaced rows come in seven passes, so the frame is built whole first.
    s->Frame.resize(rowBytes * static_cast<size_t>(height));
    for (int p = 0; p < passes; ++p)
      for (int y = 0; y < height; ++y) png_read_row(png, &s->Frame[rowBytes * y], nullptr);
    for (int y = 0; y < height; ++y) emit(y, &s->Frame[rowBytes * y]);
  } else {
    s->Row.resize(rowBytes);
    for (int y = 0; y < height; ++y) {
      png_read_row(png, s->Row.data(), nullptr);
      emit(y, s->Row.data());
    }
  }
  png_read_end(png, nullptr);  // the end chunk must be there too
  png_destroy_read_struct(&png, &info, nullptr);
  return {};
}
