// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Build-time generator of the kernel's font tables (fonts.hpp).
//   mkfonts PSF.gz FALLBACK-PSF.gz TRIPLEX.jhf SMALL.jhf OUT.cpp
// The 8 x 8 font: a PSF1 console font with a Unicode table; each code page 437 position takes
// the glyph the table gives for that character's Unicode value (from the fallback font when
// the first lacks it). The stroked faces: Hershey
// .jhf files whose 96 glyphs are ASCII 32 to 127; å ä ö Å Ä Ö are composed from a, o, A, O
// and a ring or two dots.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.hpp"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "mkfonts: %s\n", what.c_str());
  std::exit(1);
}

std::vector<uint8_t> ReadGzip(const std::string& path) {
  std::string cmd = "gzip -dc '" + path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) Fail("cannot run " + cmd);
  std::vector<uint8_t> data;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) data.insert(data.end(), buf, buf + n);
  if (pclose(p) != 0) Fail("gzip failed on " + path);
  return data;
}

// PSF1: magic 36h 04h, mode, glyph height; 256 (or 512) glyphs; with mode bit 1 a Unicode table
// of 16-bit values, each glyph's list ended by FFFFh (FFFEh starts a combining sequence).
struct Psf {
  std::vector<uint8_t> Data;
  std::map<uint16_t, int> GlyphOf;
  const uint8_t* Rows(uint16_t u) const {
    auto it = GlyphOf.find(u);
    return it == GlyphOf.end() ? nullptr : &Data[4 + it->second * 8];
  }
};

Psf ReadPsf(const std::string& path) {
  Psf f;
  std::vector<uint8_t>& d = f.Data = ReadGzip(path);
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) Fail(path + ": not a PSF1 font");
  int mode = d[2], height = d[3];
  if (height != 8) Fail(path + ": not an 8-pixel font");
  int count = (mode & 1) ? 512 : 256;
  size_t table = 4 + size_t(count) * height;
  if (!(mode & 2) || d.size() < table) Fail(path + ": no Unicode table");
  size_t pos = table;
  for (int g = 0; g < count && pos + 1 < d.size(); ++g) {
    bool sequence = false;
    while (pos + 1 < d.size()) {
      uint16_t u = uint16_t(d[pos] | d[pos + 1] << 8);
      pos += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) sequence = true;
      if (!sequence && !f.GlyphOf.count(u)) f.GlyphOf[u] = g;
    }
  }
  return f;
}

// The main font gives every glyph it has; the fallback fills in the code page 437 symbols it
// lacks (double box lines, Greek, card suits).
void Make8x8(const std::string& main, const std::string& fallback, uint8_t out[256][8]) {
  Psf m = ReadPsf(main), f = ReadPsf(fallback);
  if (!m.Rows(0x00E5) || !m.Rows(0x00E4) || !m.Rows(0x00F6) || !m.Rows(0x00C5) || !m.Rows(0x00C4) ||
      !m.Rows(0x00D6))
    Fail(main + ": lacks å ä ö Å Ä Ö");
  for (int c = 0; c < 256; ++c) {
    const uint8_t* rows = m.Rows(Cp437Glyphs[c]);
    if (!rows) rows = f.Rows(Cp437Glyphs[c]);
    for (int r = 0; r < 8; ++r) out[c][r] = rows && c != 0 ? rows[r] : 0;
  }
}

struct Glyph {
  int left = 0, right = 0;
  std::vector<std::pair<int, int>> pts;  // x == -128: pen up
};

std::vector<Glyph> ReadHershey(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  std::string all, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    all += line + '\n';
  }
  std::vector<Glyph> glyphs;
  size_t i = 0;
  while (i < all.size()) {
    if (all[i] == '\n') {
      ++i;
      continue;
    }
    if (i + 8 > all.size()) break;
    int count = std::atoi(all.substr(i + 5, 3).c_str());
    i += 8;
    std::string data;
    while (int(data.size()) < 2 * count && i < all.size()) {
      if (all[i] != '\n') data += all[i];
      ++i;
    }
    if (int(data.size()) < 2 * count || count < 1) Fail(path + ": short glyph");
    Glyph g;
    g.left = data[0] - 'R';
    g.right = data[1] - 'R';
    for (int k = 1; k < count; ++k) {
      if (data[2 * k] == ' ' && data[2 * k + 1] == 'R')
        g.pts.push_back({-128, 0});
      else
        g.pts.push_back({data[2 * k] - 'R', data[2 * k + 1] - 'R'});
    }
    glyphs.push_back(g);
  }
  if (glyphs.size() < 95) Fail(path + ": fewer than 95 glyphs");
  return glyphs;
}

// Top of the letter's ink (smallest y), to seat an accent above it.
int InkTop(const Glyph& g) {
  int top = 100;
  for (auto& p : g.pts)
    if (p.first != -128 && p.second < top) top = p.second;
  return top;
}
int InkCentre(const Glyph& g) {
  int lo = 100, hi = -100;
  for (auto& p : g.pts)
    if (p.first != -128) lo = std::min(lo, p.first), hi = std::max(hi, p.first);
  return (lo + hi) / 2;
}

void PenUp(Glyph& g) {
  if (!g.pts.empty() && g.pts.back().first != -128) g.pts.push_back({-128, 0});
}
// A small filled dot: a square of side 2 and its diagonals.
void Dot(Glyph& g, int x, int y) {
  PenUp(g);
  g.pts.insert(g.pts.end(), {{x - 1, y - 1},
                             {x + 1, y - 1},
                             {x + 1, y + 1},
                             {x - 1, y + 1},
                             {x - 1, y - 1},
                             {x + 1, y + 1},
                             {-128, 0},
                             {x + 1, y - 1},
                             {x - 1, y + 1}});
}
void Ring(Glyph& g, int x, int y, double r) {
  PenUp(g);
  for (int k = 0; k <= 12; ++k) {
    double a = k * M_PI / 6;
    g.pts.push_back({x + int(std::lround(r * std::cos(a))), y + int(std::lround(r * std::sin(a)))});
  }
}

// Swedish letters: the base letter with the ring or the two dots above it. Capitals' marks sit
// between the cap line (-12) and the font's top; small letters' marks below the cap line.
Glyph Accented(const Glyph& base, bool ring, bool capital) {
  Glyph g = base;
  int cx = InkCentre(base);
  int y = capital ? -16 : InkTop(base) - 4;
  if (ring)
    Ring(g, cx, y, 2.5);
  else
    Dot(g, cx - 4, y), Dot(g, cx + 4, y);
  return g;
}

void EmitStroke(std::ostream& o, const std::string& name, const std::vector<Glyph>& hershey,
                int top, int bottom) {
  std::vector<Glyph> font(256);
  for (int c = 32; c < 127; ++c) font[c] = hershey[c - 32];
  font[0x86] = Accented(font['a'], true, false);   // å
  font[0x84] = Accented(font['a'], false, false);  // ä
  font[0x94] = Accented(font['o'], false, false);  // ö
  font[0x8F] = Accented(font['A'], true, true);    // Å
  font[0x8E] = Accented(font['A'], false, true);   // Ä
  font[0x99] = Accented(font['O'], false, true);   // Ö
  std::vector<int> first(256);
  o << "const int8_t " << name << "Points[] = {";
  int n = 0;
  for (int c = 0; c < 256; ++c) {
    first[c] = n;
    for (auto& p : font[c].pts) {
      o << (n % 12 ? " " : "\n    ") << p.first << ", " << p.second << ",";
      ++n;
    }
  }
  o << " 0, 0};\n";
  o << "const StrokeGlyph " << name << "Glyphs[256] = {";
  for (int c = 0; c < 256; ++c)
    o << (c % 6 ? " " : "\n    ") << "{" << font[c].left << ", " << font[c].right << ", "
      << first[c] << ", " << font[c].pts.size() << "},";
  o << "};\n}  // namespace\n";
  o << "const StrokeFont " << name << "Stroke = {" << name << "Glyphs, " << name << "Points, "
    << top << ", " << bottom << "};\nnamespace {\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) Fail("usage: mkfonts PSF.gz FALLBACK-PSF.gz TRIPLEX.jhf SMALL.jhf OUT.cpp");
  uint8_t f8[256][8];
  Make8x8(argv[1], argv[2], f8);
  std::vector<Glyph> trip = ReadHershey(argv[3]), litt = ReadHershey(argv[4]);
  std::ostringstream o;
  o << "// Generated by mkfonts from " << argv[1] << ", " << argv[2] << ", " << argv[3] << " and "
    << argv[4] << ". Do not edit.\n#include \"platform/fonts/fonts.hpp\"\n\n";
  o << "const uint8_t Font8x8[256][8] = {";
  for (int c = 0; c < 256; ++c) {
    o << (c % 4 ? " " : "\n    ") << "{";
    for (int r = 0; r < 8; ++r) o << (r ? "," : "") << int(f8[c][r]);
    o << "},";
  }
  o << "};\n\nnamespace {\n";
  // Top -20 leaves room for the ring of Å above the cap line (-12); bottom 16 is below the
  // descenders (the Hershey faces put the baseline at 9).
  EmitStroke(o, "Triplex", trip, -20, 16);
  EmitStroke(o, "Small", litt, -20, 16);
  o << "}  // namespace\n";
  std::ofstream out(argv[5]);
  out << o.str();
  if (!out) Fail(std::string("cannot write ") + argv[5]);
  return 0;
}
