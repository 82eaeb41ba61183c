// A PNG writer without a compressor: the image data goes into stored deflate blocks, which
// every reader accepts. Snapshots are for comparing, not for keeping small.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/host_script/script_host.hpp"

namespace {
// Turns an array of 0xRRGGBB pixels into a PNG held in a string, and can write that string to a
// file. EncodePng builds each chunk body in full before Chunk frames it, since the length goes
// ahead of the data and the CRC after it. The CRC table is built on first use and shared by later
// calls.
const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

uint32_t Crc(const std::string& data, size_t from) {
  const auto& t = CrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < data.size(); ++i) {
    c = t[(c ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

void Be32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

void Chunk(std::string& png, const char* type, const std::string& body) {
  Be32(png, static_cast<uint32_t>(body.size()));
  // The CRC covers the type and body but not the length, so the start is taken after the length.
  size_t start = png.size();
  png += type;
  png += body;
  Be32(png, Crc(png, start));
}
}  // namespace

std::string EncodePng(int width, int height, const uint32_t* rgb) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Be32(ihdr, static_cast<uint32_t>(width));
  Be32(ihdr, static_cast<uint32_t>(height));
  // The explicit count keeps the zero bytes, at which a plain C string would end.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  Chunk(png, "IHDR", ihdr);

  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter type none
    for (int x = 0; x < width; ++x) {
      uint32_t p = rgb[static_cast<size_t>(y) * width + x];
      raw += static_cast<char>(p >> 16);
      raw += static_cast<char>(p >> 8);
      raw += static_cast<char>(p);
    }
  }

  std::string z = "\x78\x01";  // deflate, 32K window, no dictionary
  size_t pos = 0;
  // Runs once even when raw is empty, so the stream still gets a final block. A stored block holds
  // at most 65535 bytes: 70000 bytes go out as 65535 and then 4465, with only the second marked
  // last.
  do {
    size_t n = std::min<size_t>(raw.size() - pos, 65535);
    bool last = pos + n == raw.size();
    z += static_cast<char>(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, pos, n);
    pos += n;
  } while (pos < raw.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    // Adler-32 over the uncompressed bytes, filter bytes included; it is stored high byte first,
    // unlike the block lengths.
    a = (a + c) % 65521u;
    b = (b + a) % 65521u;
  }
  Be32(z, b << 16 | a);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

bool WritePng(const std::string& path, int width, int height, const uint32_t* rgb) {
  std::string png = EncodePng(width, height, rgb);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose stands on the left so that it runs even after a short write, and its own failure to
  // flush counts too.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}
