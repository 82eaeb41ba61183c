// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Every decoder here learns the picture's real size from the file itself, wherever its header
// lies, and refuses an oversized picture before asking for pixel memory. A file that ends early
// is an error, never a half-grey picture.
#include "photos/load_image.hpp"

#include <fcntl.h>
#include <jerror.h>
#include <png.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "photos/decode.hpp"
#include "photos/resample.hpp"
#include "platform/ega.hpp"

std::string CheckSize(int64_t w, int64_t h) {
  if (w <= 0 || h <= 0) return "the picture has no pixels";
  if (w > ConvertMaxSide || h > ConvertMaxSide || w * h > ConvertMaxPixels)
    return "the picture is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
           std::to_string(ConvertMaxPixels / 1'000'000) + " megapixels and " +
           std::to_string(ConvertMaxSide) + " a side are taken";
  return {};
}

// Transparent parts show the letterbox black.
void RgbaToRgb(const uint8_t* rgba, int width, uint8_t* rgb) {
  for (int x = 0; x < width; ++x) {
    uint32_t a = rgba[x * 4 + 3];
    for (int c = 0; c < 3; ++c)
      rgb[x * 3 + c] = static_cast<uint8_t>((rgba[x * 4 + c] * a + 127) / 255);
  }
}

namespace {

// libjpeg holds the whole coefficient set of a progressive JPEG; more than this is refused.
constexpr long kJpegMemoryLimit = 400L << 20;

class WholeImage : public RowTarget {
 public:
  explicit WholeImage(RgbImage& image) : Image_(image) {}
  void Start(int width, int height) override {
    Image_.Width = width;
    Image_.Height = height;
    Image_.Pixels.assign(static_cast<size_t>(width) * height * 3, 0);
  }
  int FirstRow() const override { return 0; }
  int LastRow() const override { return Image_.Height - 1; }
  void Row(int y, const uint8_t* rgb) override {
    std::memcpy(&Image_.Pixels[static_cast<size_t>(y) * Image_.Width * 3], rgb,
                static_cast<size_t>(Image_.Width) * 3);
  }

 private:
  RgbImage& Image_;
};

class EgaTarget : public RowTarget {
 public:
  explicit EgaTarget(ConvertFitMode fit) : Fit_(fit) {}
  // Decoding at a reduced scale costs nothing visible while the decoded picture keeps at least
  // twice the screen's pixels each way across the part shown.
  int ScaleEighths(int width, int height) const override {
    double rw = width, rh = height;
    bool wide = rw / rh > 4.0 / 3.0;
    if (wide != (Fit_ == ConvertFitMode::Fit))
      rw = rh * 4.0 / 3.0;
    else
      rh = rw * 3.0 / 4.0;
    for (int n = 1; n < 8; ++n)
      if (rw * n / 8 >= 2.0 * EgaWidth && rh * n / 8 >= 2.0 * EgaHeight) return n;
    return 8;
  }
  void Start(int width, int height) override {
    Resampler_ = std::make_unique<EgaResampler>(width, height, Fit_);
  }
  int FirstRow() const override { return Resampler_->FirstRow(); }
  int LastRow() const override { return Resampler_->LastRow(); }
  void Row(int y, const uint8_t* rgb) override { Resampler_->AddRow(y, rgb); }
  std::vector<float> Finish() { return Resampler_->Finish(); }

 private:
  ConvertFitMode Fit_;
  std::unique_ptr<EgaResampler> Resampler_;
};

// ---------------------------------------------------------------------------------------------
// JPEG

struct JpegErrors {
  jpeg_error_mgr Mgr;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  bool CutShort;
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  cinfo->err->format_message(cinfo, e->Message);
  std::longjmp(e->Jump, 1);
}

// Warnings pass, except those that mean the data ran out: the rest of the picture would be grey.
void JpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
    reinterpret_cast<JpegErrors*>(cinfo->err)->CutShort = true;
    JpegFail(cinfo);
  }
}

// The whole file mapped in memory: libjpeg's fast entropy decoder runs only on a buffer that
// holds the next few hundred bytes, which a small read buffer often does not.
struct MappedFile {
  void* Data = MAP_FAILED;
  size_t Size = 0;
  MappedFile(int fd, size_t size) : Size(size) {
    // Larger files (padding, most likely) are read through a buffer, so the pages of the file
    // never weigh on memory.
    if (size > 0 && size <= (256u << 20)) Data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (Data != MAP_FAILED) madvise(Data, size, MADV_SEQUENTIAL);
  }
  ~MappedFile() {
    if (Data != MAP_FAILED) munmap(Data, Size);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
};

std::string DecodeJpeg(FILE* f, int fd, size_t size, RowTarget& target) {
  MappedFile mapped(fd, size);
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  cinfo.err = jpeg_std_error(&errors.Mgr);
  errors.Mgr.error_exit = JpegFail;
  errors.Mgr.emit_message = JpegMessage;
  errors.CutShort = false;
  errors.Message[0] = '\0';
  std::string why;  // set only before a longjmp can happen or after the last one
  if (setjmp(errors.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    if (errors.CutShort) return std::string(kCutShort) + " (" + errors.Message + ")";
    if (errors.Mgr.msg_code == JERR_NO_BACKING_STORE)
      return "the JPEG would need more than " + std::to_string(kJpegMemoryLimit >> 20) +
             " MB to decode (a progressive file this large); refused";
    return std::string("cannot decode the JPEG: ") + errors.Message;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kJpegMemoryLimit;
  if (mapped.Data != MAP_FAILED)
    jpeg_mem_src(&cinfo, static_cast<const unsigned char*>(mapped.Data), mapped.Size);
  else
    jpeg_stdio_src(&cinfo, f);
  // The frame header is found wherever it lies: libjpeg reads marker by marker up to it.
  jpeg_read_header(&cinfo, TRUE);
  why = CheckSize(cinfo.image_width, cinfo.image_height);
  if (!why.empty()) {
    jpeg_destroy_decompress(&cinfo);
    return why;
  }
  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  bool inverted = cmyk && cinfo.saw_Adobe_marker;  // Adobe's CMYK files store 255 - value
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  cinfo.scale_num =
      static_cast<unsigned>(target.ScaleEighths(cinfo.image_width, cinfo.image_height));
  cinfo.scale_denom = 8;
  jpeg_start_decompress(&cinfo);
  int width = static_cast<int>(cinfo.output_width), height = static_cast<int>(cinfo.output_height);
  target.Start(width, height);
  int rows = std::max(1, cinfo.rec_outbuf_height);
  JSAMPARRAY buffer = (*cinfo.mem->alloc_sarray)(
      reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
      static_cast<JDIMENSION>(width * cinfo.output_components), static_cast<JDIMENSION>(rows));
  JSAMPARRAY rgbRow = (*cinfo.mem->alloc_sarray)(
      reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, static_cast<JDIMENSION>(width * 3), 1);
  int first = target.FirstRow(), last = target.LastRow();
  // Rows the picture does not show are skipped (entropy-decoded only, so damage still shows).
  if (first > 0) jpeg_skip_scanlines(&cinfo, static_cast<JDIMENSION>(first));
  while (cinfo.output_scanline < cinfo.output_height &&
         static_cast<int>(cinfo.output_scanline) <= last) {
    int y0 = static_cast<int>(cinfo.output_scanline);
    int got = static_cast<int>(jpeg_read_scanlines(&cinfo, buffer, static_cast<JDIMENSION>(rows)));
    for (int i = 0; i < got; ++i) {
      const uint8_t* row = buffer[i];
      if (cmyk) {
        uint8_t* out = rgbRow[0];
        for (int x = 0; x < width; ++x) {
          const uint8_t* p = row + x * 4;
          uint32_t k = inverted ? p[3] : 255u - p[3];
          for (int c = 0; c < 3; ++c) {
            uint32_t v = inverted ? p[c] : 255u - p[c];
            out[x * 3 + c] = static_cast<uint8_t>((v * k + 127) / 255);
          }
        }
        row = out;
      }
      target.Row(y0 + i, row);
    }
  }
  if (cinfo.output_scanline < cinfo.output_height)
    jpeg_skip_scanlines(&cinfo, cinfo.output_height - cinfo.output_scanline);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return {};
}

// ---------------------------------------------------------------------------------------------
// PNG

struct PngState {
  std::string Message;
  std::vector<uint8_t> Frame, Row, Rgb;  // the whole frame only for interlaced files
};

[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
  static_cast<PngState*>(png_get_error_ptr(png))->Message = message;
  png_longjmp(png, 1);
}
void PngWarn(png_structp, png_const_charp) {}

std::string DecodePng(FILE* f, RowTarget& target) {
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
  // The size comes first in every PNG; the caller has checked it. These bound what libpng may
  // take for text and colour-profile chunks.
  png_set_user_limits(png, ConvertMaxSide, ConvertMaxSide);
  png_set_chunk_malloc_max(png, 16u << 20);
  // Every chunk's CRC is checked; zlib's own checksum over the same bytes would only repeat it.
#ifdef PNG_IGNORE_ADLER32
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_init_io(png, f);
  png_read_info(png, info);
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

// ---------------------------------------------------------------------------------------------
// The others: their sizes read from the file, then decoded whole by SDL2_image.

// Reads exactly n bytes at offset, or fails.
bool ReadAt(int fd, int64_t offset, void* into, size_t n) {
  auto* p = static_cast<uint8_t*>(into);
  while (n > 0) {
    ssize_t got = pread(fd, p, n, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

std::string CheckBmp(const uint8_t* d, size_t n) {
  if (n < 26) return kCutShort;
  int64_t w, h;
  if (Le32(d + 14) == 12) {
    w = Le16(d + 18);
    h = Le16(d + 20);
  } else {
    w = static_cast<int32_t>(Le32(d + 18));
    h = static_cast<int32_t>(Le32(d + 22));
  }
  return CheckSize(w < 0 ? -w : w, h < 0 ? -h : h);
}

// Walks every block to the trailer: the screen and every frame are checked, and a file that
// ends before its trailer is cut short.
std::string CheckGif(FILE* f) {
  uint8_t d[13];
  if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(d, 1, 13, f) != 13) return kCutShort;
  std::string why = CheckSize(Le16(d + 6), Le16(d + 8));
  if (!why.empty()) return why;
  auto skip = [&](long n) {
    return std::fseek(f, n, SEEK_CUR) == 0;  // past the end shows as EOF on the next read
  };
  auto subBlocks = [&]() {
    for (;;) {
      int len = std::fgetc(f);
      if (len == EOF) return false;
      if (len == 0) return true;
      if (!skip(len)) return false;
    }
  };
  if ((d[10] & 0x80) && !skip(3L << ((d[10] & 7) + 1))) return kCutShort;
  bool frame = false;
  for (;;) {
    int b = std::fgetc(f);
    if (b == 0x3B) return frame ? "" : "the GIF holds no picture";
    if (b == 0x21) {
      if (std::fgetc(f) == EOF || !subBlocks()) return kCutShort;
    } else if (b == 0x2C) {
      uint8_t id[9];
      if (std::fread(id, 1, 9, f) != 9) return kCutShort;
      why = CheckSize(Le16(id + 4), Le16(id + 6));
      if (!why.empty()) return why;
      if ((id[8] & 0x80) && !skip(3L << ((id[8] & 7) + 1))) return kCutShort;
      if (std::fgetc(f) == EOF || !subBlocks()) return kCutShort;
      frame = true;
    } else if (b == EOF) {
      return kCutShort;
    } else {
      return std::string(kCutShort) + " (unknown GIF block)";
    }
  }
}

// The first directory, wherever it lies, is the one decoded.
std::string CheckTiff(int fd, const uint8_t* d) {
  bool le = d[0] == 'I';
  auto u16 = [&](const uint8_t* p) { return le ? Le16(p) : Be16(p); };
  auto u32 = [&](const uint8_t* p) { return le ? Le32(p) : Be32(p); };
  if (u16(d + 2) != 42) return kNotAPicture;  // BigTIFF and the like
  uint8_t countBytes[2];
  int64_t ifd = u32(d + 4);
  if (!ReadAt(fd, ifd, countBytes, 2)) return kCutShort;
  uint32_t count = u16(countBytes);
  std::vector<uint8_t> entries(static_cast<size_t>(count) * 12);
  if (!ReadAt(fd, ifd + 2, entries.data(), entries.size())) return kCutShort;
  int64_t w = -1, h = -1, tileW = 0, tileH = 0, samples = 1;
  for (uint32_t e = 0; e < count; ++e) {
    const uint8_t* p = &entries[static_cast<size_t>(e) * 12];
    uint32_t tag = u16(p), type = u16(p + 2);
    int64_t value = type == 3 ? u16(p + 8) : type == 4 ? u32(p + 8) : -1;
    if (tag == 256) w = value;
    if (tag == 257) h = value;
    if (tag == 277) samples = value;
    if (tag == 322) tileW = value;
    if (tag == 323) tileH = value;
  }
  std::string why = CheckSize(w, h);
  if (!why.empty()) return why;
  // Tiles and samples set the decoder's buffers too.
  if (tileW < 0 || tileH < 0 || tileW > ((w + 15) & ~15) || tileH > ((h + 15) & ~15) ||
      samples < 1 || samples > 8)
    return std::string(kCutShort) + " (TIFF tiles or samples out of range)";
  return {};
}

std::string CheckWebp(int fd, int64_t fileSize) {
  // SDL2_image reads a WebP file whole before decoding it.
  if (fileSize > (64 << 20)) return "a WebP file of more than 64 MB is not read";
  uint8_t head[12];
  if (!ReadAt(fd, 0, head, 12)) return kCutShort;
  int64_t end = std::min<int64_t>(fileSize, 8 + static_cast<int64_t>(Le32(head + 4)));
  bool any = false;
  int chunks = 0;
  for (int64_t at = 12; at + 8 <= end;) {
    if (++chunks > 4096) return std::string(kCutShort) + " (too many WebP chunks)";
    uint8_t c[18] = {};
    if (!ReadAt(fd, at, c, 8)) return kCutShort;
    int64_t size = Le32(c + 4);
    size_t want = static_cast<size_t>(std::min<int64_t>(size, 10));
    if (!ReadAt(fd, at + 8, c + 8, want)) return kCutShort;
    int64_t w = -1, h = -1;
    if (std::memcmp(c, "VP8 ", 4) == 0 && size >= 10) {
      w = Le16(c + 14) & 0x3FFF;
      h = Le16(c + 16) & 0x3FFF;
    } else if (std::memcmp(c, "VP8L", 4) == 0 && size >= 5) {
      uint32_t bits = Le32(c + 9);
      w = (bits & 0x3FFF) + 1;
      h = ((bits >> 14) & 0x3FFF) + 1;
    } else if (std::memcmp(c, "VP8X", 4) == 0 && size >= 10) {
      w = static_cast<int64_t>(Le24(c + 12)) + 1;
      h = static_cast<int64_t>(Le24(c + 15)) + 1;
    }
    if (w >= 0) {
      std::string why = CheckSize(w, h);
      if (!why.empty()) return why;
      any = true;
    }
    at += 8 + size + (size & 1);
  }
  return any ? "" : kCutShort;
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

std::string Decode(const std::string& path, RowTarget& target) {
  // Only a regular file is opened: a device or a pipe could block or have effects of its own.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::string("cannot open: ") + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::string("cannot open: ") + std::strerror(errno);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return "not a regular file";
  }
  std::unique_ptr<FILE, FileCloser> file(fdopen(fd, "rb"));
  if (!file) {
    close(fd);
    return std::string("cannot open: ") + std::strerror(errno);
  }
  FILE* f = file.get();
  uint8_t d[32] = {};
  size_t n = std::fread(d, 1, sizeof d, f);
  if (std::ferror(f)) return "cannot read the file";
  if (n == 0) return "the file is empty";
  std::rewind(f);

  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
    return DecodeJpeg(f, fd, static_cast<size_t>(st.st_size), target);
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) {
    if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return kCutShort;
    std::string why = CheckSize(Be32(d + 16), Be32(d + 20));
    return why.empty() ? DecodePng(f, target) : why;
  }
  std::string why;
  SdlFormat type = SdlFormat::Bmp;
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') {
    why = CheckBmp(d, n);
    type = SdlFormat::Bmp;
  } else if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) {
    why = CheckGif(f);
    type = SdlFormat::Gif;
  } else if (n >= 8 && (std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0)) {
    why = CheckTiff(fd, d);
    type = SdlFormat::Tiff;
  } else if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0) {
    why = CheckWebp(fd, st.st_size);
    type = SdlFormat::Webp;
  } else {
    return kNotAPicture;
  }
  return why.empty() ? DecodeWithSdl(f, type, target) : why;
}

}  // namespace

std::string LoadImageFile(const std::string& path, RgbImage& image) {
  WholeImage target(image);
  std::string why = Decode(path, target);
  if (!why.empty()) image = RgbImage{};
  return why;
}

std::string LoadImageForEga(const std::string& path, ConvertFitMode fit,
                            std::vector<float>& linear) {
  EgaTarget target(fit);
  std::string why = Decode(path, target);
  if (why.empty()) linear = target.Finish();
  return why;
}
