// The size check reads the header itself so a small file claiming a huge picture is refused
// before a decoder allocates for it.
#include "load_image.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// These readers do no bounds checks; the caller must first make sure that the bytes are there.
uint32_t Be16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[1] << 8 | p[0]); }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
uint32_t Le32(const uint8_t* p) { return Le16(p + 2) << 16 | Le16(p); }
uint32_t Le24(const uint8_t* p) { return static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]); }

// Walks the segments from just after the two-byte start marker until a frame header gives the
// size. The width and height are set only when the result is true.
bool SniffJpeg(const uint8_t* d, size_t n, int64_t& w, int64_t& h) {
  size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return false;
    uint8_t m = d[i + 1];
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // markers without a length
      i += 2;
      continue;
    }
    uint32_t len = Be16(d + i + 2);
    // The length counts its own two bytes, so a smaller value is malformed.
    if (len < 2) return false;
    // C4, C8 and CC lie in the range of the frame headers but are not frame headers, so their
    // contents must not be read as a size.
    bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (sof) {
      // After the length come one byte of sample precision, the height at i + 5 and the width at i
      // + 7, so nine bytes are needed. The height comes first.
      if (i + 9 > n) return false;
      h = Be16(d + i + 5);
      w = Be16(d + i + 7);
      return true;
    }
    if (m == 0xD9 || m == 0xDA) return false;  // end of image or scan before any frame header
    // Two bytes of marker plus the length: a segment of length 16 at offset 2 puts the next marker
    // at 20. A jump past the bytes at hand ends the loop, and the size stays unknown.
    i += 2 + len;
  }
  return false;
}

// The first byte gives the byte order for all later reads. On a false result one of the two sizes
// may already be set, so they count only when it is true.
bool SniffTiff(const uint8_t* d, size_t n, int64_t& w, int64_t& h) {
  bool le = d[0] == 'I';
  auto u16 = [&](size_t at) { return le ? Le16(d + at) : Be16(d + at); };
  auto u32 = [&](size_t at) { return le ? Le32(d + at) : Be32(d + at); };
  size_t ifd = u32(4);
  if (ifd + 2 > n) return false;
  uint32_t count = u16(ifd);
  bool haveW = false, haveH = false;
  for (uint32_t e = 0; e < count; ++e) {
    // Entries are 12 bytes each and follow the two-byte count: tag, type, number of values, then
    // the value at offset 8.
    size_t at = ifd + 2 + static_cast<size_t>(e) * 12;
    if (at + 12 > n) return false;
    uint32_t tag = u16(at), type = u16(at + 2);
    // A 16-bit value fills only the first two bytes of its field. Read as 32 bits in a big-endian
    // file, a width of 640 would come out as 41943040.
    uint32_t value = type == 3 ? u16(at + 8) : type == 4 ? u32(at + 8) : 0;
    if (tag == 256) {
      w = value;
      haveW = true;
    } else if (tag == 257) {
      h = value;
      haveH = true;
    }
    if (haveW && haveH) return true;
  }
  return false;
}

}  // namespace

// False means that the size could not be found here, not that the picture is bad; LoadImageFile
// then goes on to the decoder. Each minimum length covers the furthest byte its fixed-offset reads
// touch, such as 16 + 8 = 24 for PNG.
bool SniffImageSize(const uint8_t* d, size_t n, int64_t& w, int64_t& h) {
  if (n >= 24 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0 &&
      std::memcmp(d + 12, "IHDR", 4) == 0) {
    w = Be32(d + 16);
    h = Be32(d + 20);
    return true;
  }
  if (n >= 10 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) {
    w = Le16(d + 6);
    h = Le16(d + 8);
    return true;
  }
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
    // The 12-byte header has unsigned 16-bit sizes, the later ones signed 32-bit sizes. A negative
    // height marks rows stored from the top down, so the sign is removed; in 64 bits even the
    // lowest 32-bit value can be negated.
    uint32_t header = Le32(d + 14);
    if (header == 12) {
      w = Le16(d + 18);
      h = Le16(d + 20);
    } else {
      w = static_cast<int32_t>(Le32(d + 18));
      h = static_cast<int32_t>(Le32(d + 22));
    }
    if (w < 0) w = -w;
    if (h < 0) h = -h;
    return true;
  }
  if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return SniffJpeg(d, n, w, h);
  if (n >= 30 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0) {
    if (std::memcmp(d + 12, "VP8 ", 4) == 0) {
      // The low 14 bits are the size; the upper two hold a scaling hint and are masked off.
      w = Le16(d + 26) & 0x3FFF;
      h = Le16(d + 28) & 0x3FFF;
      return true;
    }
    if (std::memcmp(d + 12, "VP8L", 4) == 0) {
      // Two 14-bit fields packed together, each one less than the real size: a stored 639 means
      // 640. VP8X below also stores sizes less one, in 24 bits.
      uint32_t bits = Le32(d + 21);
      w = (bits & 0x3FFF) + 1;
      h = ((bits >> 14) & 0x3FFF) + 1;
      return true;
    }
    if (std::memcmp(d + 12, "VP8X", 4) == 0) {
      w = static_cast<int64_t>(Le24(d + 24)) + 1;
      h = static_cast<int64_t>(Le24(d + 27)) + 1;
      return true;
    }
    return false;
  }
  if (n >= 8 && (std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0))
    return SniffTiff(d, n, w, h);
  return false;
}

// Returns an empty string on success and otherwise the reason as text. The image is filled in only
// after the checks have passed.
std::string LoadImageFile(const std::string& path, RgbImage& image) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return std::string("cannot open: ") + std::strerror(errno);
  // Only the start of the file is examined. A JPEG whose frame header lies beyond it has no known
  // size yet and is caught by the check after decoding.
  std::vector<uint8_t> head(256 * 1024);
  size_t got = std::fread(head.data(), 1, head.size(), f);
  bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) return "cannot read the file";
  if (got == 0) return "the file is empty";

  auto tooLarge = [](int64_t w, int64_t h) {
    return "the picture is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
           std::to_string(ConvertMaxSide) + " a side is taken";
  };
  int64_t w = 0, h = 0;
  if (SniffImageSize(head.data(), got, w, h) && (w > ConvertMaxSide || h > ConvertMaxSide))
    return tooLarge(w, h);

  static bool initialised = false;
  if (!initialised) {
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_TIF | IMG_INIT_WEBP);
    initialised = true;
  }
  // The codec libraries print their own warnings (colour profiles, stray bytes) on stderr; the
  // tool reports in one line of its own, so they are silenced while decoding.
  std::fflush(stderr);
  // A copy of the real stderr is kept so that it can be put back. The redirection applies to the
  // whole process, and only when both descriptors were obtained; otherwise decoding runs with
  // stderr as it is.
  int savedErr = dup(2);
  int devNull = open("/dev/null", O_WRONLY);
  if (savedErr >= 0 && devNull >= 0) dup2(devNull, 2);
  SDL_Surface* loaded = IMG_Load(path.c_str());
  // Restored before the result is looked at, so no return below can leave stderr pointing at
  // /dev/null.
  if (savedErr >= 0 && devNull >= 0) dup2(savedErr, 2);
  if (savedErr >= 0) close(savedErr);
  if (devNull >= 0) close(devNull);
  if (loaded == nullptr) {
    std::string why = IMG_GetError();
    return "not a picture this program reads (PNG, JPEG, BMP, GIF, WebP, TIFF)" +
           (why.empty() ? "" : ": " + why);
  }
  // Catches pictures whose size could not be read from the header, or whose decoded size differs
  // from it.
  if (loaded->w > ConvertMaxSide || loaded->h > ConvertMaxSide) {
    std::string message = tooLarge(loaded->w, loaded->h);
    SDL_FreeSurface(loaded);
    return message;
  }
  if (loaded->format->format == SDL_PIXELFORMAT_RGB24 && loaded->w > 0 && loaded->h > 0) {
    // Most photos decode to this already: copy straight, without a converted surface beside it.
    image.Width = loaded->w;
    image.Height = loaded->h;
    image.Pixels.resize(static_cast<size_t>(loaded->w) * loaded->h * 3);
    if (SDL_MUSTLOCK(loaded)) SDL_LockSurface(loaded);
    // Copied row by row because a surface row may be padded: its pitch can exceed width * 3, while
    // the image's rows are packed.
    for (int y = 0; y < loaded->h; ++y)
      std::memcpy(
          &image.Pixels[static_cast<size_t>(y) * loaded->w * 3],
          static_cast<const uint8_t*>(loaded->pixels) + static_cast<size_t>(y) * loaded->pitch,
          static_cast<size_t>(loaded->w) * 3);
    if (SDL_MUSTLOCK(loaded)) SDL_UnlockSurface(loaded);
    SDL_FreeSurface(loaded);
    return {};
  }
  // RGBA32 means the bytes lie in the order R, G, B, A on any machine, which the offsets below
  // depend on. The loaded surface is no longer needed whether or not the conversion worked.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (rgba == nullptr) return std::string("cannot convert the decoded picture: ") + SDL_GetError();
  if (rgba->w <= 0 || rgba->h <= 0) {
    SDL_FreeSurface(rgba);
    return "the picture has no pixels";
  }
  image.Width = rgba->w;
  image.Height = rgba->h;
  image.Pixels.resize(static_cast<size_t>(rgba->w) * rgba->h * 3);
  if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    const uint8_t* src =
        static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    uint8_t* dst = &image.Pixels[static_cast<size_t>(y) * rgba->w * 3];
    for (int x = 0; x < rgba->w; ++x) {
      // Transparent parts show the letterbox black.
      uint32_t a = src[x * 4 + 3];
      // Blends over black, with 127 added for rounding: 200 at alpha 128 gives (25600 + 127) / 255
      // = 100, and at alpha 255 it stays 200.
      for (int c = 0; c < 3; ++c)
        dst[x * 3 + c] = static_cast<uint8_t>((src[x * 4 + c] * a + 127) / 255);
    }
  }
  if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return {};
}
