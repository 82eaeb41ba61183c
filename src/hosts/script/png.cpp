// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// A PNG writer without a compressor: the image data goes into stored deflate blocks, which
// every reader accepts. Snapshots are for comparing, not for keeping small.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "hosts/script/script_host.hpp"
#include "hosts/script/script_os.hpp"

namespace {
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
  size_t start = png.size();
  png += type;
  png += body;
  Be32(png, Crc(png, start));
}

// The header and, from the filtered scan lines (a 0 filter byte leading each), one IDAT of stored
// deflate blocks in a zlib stream, then IEND. plte: the palette chunk's body, or empty.
std::string Assemble(int width, int height, uint8_t depth, uint8_t colour_type,
                     const std::string& plte, const std::string& raw) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Be32(ihdr, static_cast<uint32_t>(width));
  Be32(ihdr, static_cast<uint32_t>(height));
  ihdr += static_cast<char>(depth);
  ihdr += static_cast<char>(colour_type);
  ihdr += std::string(3, '\0');  // deflate, no filter method, no interlace
  Chunk(png, "IHDR", ihdr);
  if (!plte.empty()) Chunk(png, "PLTE", plte);

  std::string z = "\x78\x01";  // deflate, 32K window, no dictionary
  z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
  size_t pos = 0;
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
  // Adler-32, reduced every 5552 bytes (the most that cannot overflow 32 bits).
  uint32_t a = 1, b = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
  for (size_t left = raw.size(); left > 0;) {
    size_t n = std::min<size_t>(left, 5552);
    left -= n;
    while (n--) {
      a += *p++;
      b += a;
    }
    a %= 65521u;
    b %= 65521u;
  }
  Be32(z, b << 16 | a);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

bool WriteFile(const std::string& path, const std::string& data) {
  std::FILE* f = OpenFileUtf8(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}
}  // namespace

std::string EncodePng(int width, int height, const uint32_t* rgb) {
  const size_t row = 1 + 3 * static_cast<size_t>(width);
  std::string raw(static_cast<size_t>(height) * row, '\0');
  for (int y = 0; y < height; ++y) {
    char* out = &raw[static_cast<size_t>(y) * row + 1];
    const uint32_t* in = rgb + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      *out++ = static_cast<char>(in[x] >> 16);
      *out++ = static_cast<char>(in[x] >> 8);
      *out++ = static_cast<char>(in[x]);
    }
  }
  return Assemble(width, height, 8, 2, "", raw);
}

std::string EncodePng16(int width, int height, const uint8_t* indices, const uint32_t palette[16]) {
  std::string plte;
  for (int i = 0; i < 16; ++i) {
    plte += static_cast<char>(palette[i] >> 16);
    plte += static_cast<char>(palette[i] >> 8);
    plte += static_cast<char>(palette[i]);
  }
  // Four bits a pixel, the leftmost pixel in the high nibble.
  const size_t row = 1 + (static_cast<size_t>(width) + 1) / 2;
  std::string raw(static_cast<size_t>(height) * row, '\0');
  for (int y = 0; y < height; ++y) {
    char* out = &raw[static_cast<size_t>(y) * row + 1];
    const uint8_t* in = indices + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; x += 2) {
      uint8_t hi = in[x] & 15, lo = x + 1 < width ? in[x + 1] & 15 : 0;
      *out++ = static_cast<char>(hi << 4 | lo);
    }
  }
  return Assemble(width, height, 4, 3, plte, raw);
}

bool WritePng(const std::string& path, int width, int height, const uint32_t* rgb) {
  return WriteFile(path, EncodePng(width, height, rgb));
}

bool WritePng16(const std::string& path, int width, int height, const uint8_t* indices,
                const uint32_t palette[16]) {
  return WriteFile(path, EncodePng16(width, height, indices, palette));
}
