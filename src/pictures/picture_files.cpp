// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Writing pictures in the layouts the readers take. The PCX writer keeps to the common layout
// (runs never cross a plane line) so other programs read its files too; the SCR writer builds
// the compressed layout's code tree from the picture's own symbol frequencies.
#include "pictures/picture_files.hpp"

#include <algorithm>
#include <cstring>
#include <queue>

// Converts pictures between one colour index per pixel and four bit planes, and encodes the planes
// as PCX or SCR bytes in memory. PlanarFromIndices supplies planes and palette, which the encoders
// then read without changing them. The SCR encoders store the picture's own palette, while the PCX
// header is always built from this table. EncodeScr tries the compressed layout first and falls
// back to the raw one when it gets an empty result.
const uint8_t StandardEgaPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Bit p of an index goes to plane p, and the leftmost of eight pixels to bit 7. Index 5 at x = 0
// thus sets 80h in planes 0 and 2. Index bits above the low four are dropped.
void PlanarFromIndices(const uint8_t* indices, PlanarPicture& picture) {
  std::memset(picture.Planes, 0, sizeof picture.Planes);
  std::memcpy(picture.Palette, StandardEgaPalette, 16);
  for (int y = 0; y < EgaHeight; ++y) {
    const uint8_t* row = indices + y * EgaWidth;
    for (int xb = 0; xb < EgaBytesPerLine; ++xb) {
      uint8_t bytes[4] = {0, 0, 0, 0};
      for (int bit = 0; bit < 8; ++bit) {
        uint8_t c = row[xb * 8 + bit];
        for (int p = 0; p < 4; ++p) bytes[p] |= static_cast<uint8_t>(((c >> p) & 1) << (7 - bit));
      }
      for (int p = 0; p < 4; ++p) picture.Planes[p][y * EgaBytesPerLine + xb] = bytes[p];
    }
  }
}

void IndicesFromPlanar(const PlanarPicture& picture, uint8_t* indices) {
  for (int y = 0; y < EgaHeight; ++y) {
    for (int x = 0; x < EgaWidth; ++x) {
      uint32_t off = static_cast<uint32_t>(y * EgaBytesPerLine + x / 8);
      // Pixel x = 10 lies in byte 1 at bit 7 - 2 = 5, the place PlanarFromIndices gave it.
      int bit = 7 - (x & 7);
      uint8_t c = 0;
      for (int p = 0; p < 4; ++p)
        c |= static_cast<uint8_t>(((picture.Planes[p][off] >> bit) & 1) << p);
      indices[y * EgaWidth + x] = c;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// PCX

namespace {
// Low byte first, over two bytes that must already exist: 640 (0280h) is stored as 80h, 02h.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// One plane line: runs of up to 63; a single byte below C0h stands for itself.
void EncodePcxLine(const uint8_t* line, int count, std::vector<uint8_t>& out) {
  int i = 0;
  while (i < count) {
    uint8_t b = line[i];
    // The count has six bits, hence the limit of 63: 70 equal bytes become a run of 63 and a run
    // of 7.
    int run = 1;
    while (i + run < count && line[i + run] == b && run < 63) ++run;
    // A lone byte of C0h or more would be read as a count, so it goes out as a run of one: C5h
    // becomes C1h C5h.
    if (run > 1 || b >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
    out.push_back(b);
    i += run;
  }
}
}  // namespace

std::vector<uint8_t> PcxHeader(uint16_t ymax, uint8_t planes, uint16_t bytesPerLine) {
  std::vector<uint8_t> out(128, 0);
  out[0] = 0x0A;  // manufacturer
  out[1] = 5;     // version
  out[2] = 1;     // run-length encoding
  out[3] = 1;     // bits per pixel per plane
  Put16(out, 4, 0);
  Put16(out, 6, 0);
  // The right edge is inclusive: 80 bytes per line give 639. The bottom edge is inclusive too, and
  // DecodePcx accepts only 349 there.
  Put16(out, 8, static_cast<uint16_t>(bytesPerLine * 8 - 1));
  Put16(out, 10, ymax);
  Put16(out, 12, 640);  // resolution, as EGA programs wrote it
  Put16(out, 14, 350);
  for (int i = 0; i < 16; ++i) {
    uint32_t rgb = EgaRgb(StandardEgaPalette[i]);
    out[16 + i * 3] = static_cast<uint8_t>(rgb >> 16);
    out[16 + i * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
    out[16 + i * 3 + 2] = static_cast<uint8_t>(rgb);
  }
  out[65] = planes;
  Put16(out, 66, bytesPerLine);
  Put16(out, 68, 1);  // palette info: colour
  return out;
}

std::vector<uint8_t> EncodePcx(const PlanarPicture& picture) {
  std::vector<uint8_t> out = PcxHeader(349, 4, 80);
  out.reserve(128 + 4 * EgaPageBytes / 2);
  // Each scan line is stored as its four plane lines, 0 to 3, the order in which DecodePcx steps
  // through the planes.
  for (int y = 0; y < EgaHeight; ++y) {
    for (int p = 0; p < 4; ++p)
      EncodePcxLine(&picture.Planes[p][y * EgaBytesPerLine], EgaBytesPerLine, out);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// SCR

namespace {
constexpr int kScrPlaneOrder[4] = {0, 2, 1, 3};  // map masks 1, 4, 2, 8

// A plane as the compressed layout's symbols: literals, and 00h/FFh followed by count - 1.
std::vector<uint8_t> PlaneSymbols(const uint8_t* plane) {
  // A count follows even a single 00h or FFh: 00 00 00 41 FF becomes 00 02 41 FF 00. Counts share
  // the byte alphabet with the literals, so they are weighted and coded like them.
  std::vector<uint8_t> symbols;
  symbols.reserve(EgaPageBytes);
  uint32_t i = 0;
  while (i < EgaPageBytes) {
    uint8_t b = plane[i];
    if (b != 0x00 && b != 0xFF) {
      symbols.push_back(b);
      ++i;
      continue;
    }
    // Count - 1 must fit a byte, so 300 zeros split into 256 and 44: 00 FF 00 2B.
    uint32_t run = 1;
    while (i + run < EgaPageBytes && plane[i + run] == b && run < 256) ++run;
    symbols.push_back(b);
    symbols.push_back(static_cast<uint8_t>(run - 1));
    i += run;
  }
  return symbols;
}

// Children are indices into the node vector, which stay valid when it grows; leaves hold -1 in
// both.
struct CodeNode {
  uint64_t Weight;
  int Symbol;  // leaf: 0-255; inner: -1
  int One, Zero;
};

// Pre-order words; returns the byte size of the subtree written.
uint32_t StoreTree(const std::vector<CodeNode>& nodes, int n, std::vector<uint16_t>& words,
                   uint32_t code, int length, uint32_t codes[256], int lengths[256]) {
  // A leaf is 1000h plus its symbol; an inner node holds the byte size of its One subtree, which
  // tells where the Zero subtree starts. With at most 256 leaves the tree has 511 words, 1022
  // bytes, so a size never reaches the leaf flag.
  const CodeNode& node = nodes[static_cast<size_t>(n)];
  if (node.Symbol >= 0) {
    words.push_back(static_cast<uint16_t>(0x1000 | node.Symbol));
    codes[node.Symbol] = code;
    lengths[node.Symbol] = length;
    return 2;
  }
  size_t at = words.size();
  // The size is known only after the One subtree is stored, so a placeholder is filled in by
  // index; the vector may move in between.
  words.push_back(0);
  uint32_t oneSize = StoreTree(nodes, node.One, words, code << 1 | 1, length + 1, codes, lengths);
  words[at] = static_cast<uint16_t>(oneSize);
  uint32_t zeroSize = StoreTree(nodes, node.Zero, words, code << 1, length + 1, codes, lengths);
  return 2 + oneSize + zeroSize;
}

// Appends, unlike the overload above, which overwrites at a given place.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
}  // namespace

std::vector<uint8_t> EncodeScrRaw(const PlanarPicture& picture) {
  std::vector<uint8_t> out(picture.Palette, picture.Palette + 16);
  // Leaves the top bit of the first byte clear; the compressed layout sets it, which tells the two
  // apart.
  for (uint8_t& v : out) v &= 0x3F;
  for (int p : kScrPlaneOrder)
    out.insert(out.end(), picture.Planes[p], picture.Planes[p] + EgaPageBytes);
  return out;
}

std::vector<uint8_t> EncodeScrCompressed(const PlanarPicture& picture) {
  std::vector<uint8_t> symbols[4];
  // Counted over all four planes, since one tree serves them all.
  uint64_t freq[256] = {};
  for (int i = 0; i < 4; ++i) {
    symbols[i] = PlaneSymbols(picture.Planes[kScrPlaneOrder[i]]);
    for (uint8_t s : symbols[i]) ++freq[s];
  }

  // Huffman's construction; ties broken by creation order so the output is reproducible.
  std::vector<CodeNode> nodes;
  using Entry = std::pair<uint64_t, int>;  // weight, node
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  for (int s = 0; s < 256; ++s) {
    if (freq[s] == 0) continue;
    nodes.push_back({freq[s], s, -1, -1});
    queue.push({freq[s], static_cast<int>(nodes.size()) - 1});
  }
  // The root is always an inner node: a single symbol gets an unused partner.
  for (int s = 0; queue.size() < 2; ++s) {
    if (freq[s] != 0) continue;
    // Without the partner the root would be a leaf with a code of length 0, and the symbol would
    // produce no bits at all.
    nodes.push_back({0, s, -1, -1});
    queue.push({0, static_cast<int>(nodes.size()) - 1});
  }
  while (queue.size() > 1) {
    // The lighter node becomes the One child. Weights 1, 2 and 4 join as 1 + 2 = 3, then 3 + 4 =
    // 7, giving the codes 11, 10 and 0.
    Entry a = queue.top();
    queue.pop();
    Entry b = queue.top();
    queue.pop();
    nodes.push_back({a.first + b.first, -1, a.second, b.second});
    queue.push({a.first + b.first, static_cast<int>(nodes.size()) - 1});
  }
  std::vector<uint16_t> words;
  uint32_t codes[256] = {};
  int lengths[256] = {};
  StoreTree(nodes, queue.top().second, words, 0, 0, codes, lengths);

  std::vector<uint8_t> out(picture.Palette, picture.Palette + 16);
  for (uint8_t& v : out) v &= 0x3F;
  out[0] |= 0x80;
  // The tree's length is given in words, not bytes.
  Put16(out, static_cast<uint16_t>(words.size()));
  for (uint16_t w : words) Put16(out, w);
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t> data;
    uint32_t acc = 0;
    int bits = 0;
    for (uint8_t s : symbols[i]) {
      for (int k = lengths[s] - 1; k >= 0; --k) {
        // Codes go out highest bit first and run across byte borders; each plane starts on a fresh
        // byte.
        acc = acc << 1 | ((codes[s] >> k) & 1);
        if (++bits == 8) {
          data.push_back(static_cast<uint8_t>(acc));
          acc = 0;
          bits = 0;
        }
      }
    }
    // The last bits are moved to the top of the byte and padded with zeros: 11010 becomes D0h.
    if (bits > 0) data.push_back(static_cast<uint8_t>(acc << (8 - bits)));
    // One plane over the limit gives up the whole layout. The test comes before the size is cut to
    // 16 bits.
    if (data.size() > ScrMaxPlaneData) return {};
    Put16(out, static_cast<uint16_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

std::vector<uint8_t> EncodeScr(const PlanarPicture& picture) {
  std::vector<uint8_t> out = EncodeScrCompressed(picture);
  // Empty can only mean failure, as a finished encoding holds at least the 16 palette bytes.
  return out.empty() ? EncodeScrRaw(picture) : out;
}
