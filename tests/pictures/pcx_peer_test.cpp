// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// ReadPcx against independent PCX programs: files written by netpbm's ppmtopcx and by
// Ghostscript's pcx16 device decode to exactly the pixels netpbm's pcxtoppm gives for them, and
// to the display memory of the format's literal walk.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pictures/pcx.hpp"
#include "pictures/picture_files.hpp"
#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "support/pcx_walk.hpp"
#include "support/picture_fixtures.hpp"

namespace {
bool HaveTool(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A binary PPM (P6, maxval 255) as 0xRRGGBB per pixel; empty when it is not one of 640 x 350.
std::vector<uint32_t> ReadPpm(const std::string& path) {
  std::vector<uint8_t> f = ReadAll(path);
  size_t pos = 0;
  auto token = [&]() {
    while (pos < f.size() && (std::isspace(f[pos]) || f[pos] == '#')) {
      if (f[pos] == '#') {
        while (pos < f.size() && f[pos] != '\n') ++pos;
      } else {
        ++pos;
      }
    }
    std::string t;
    while (pos < f.size() && !std::isspace(f[pos])) t += static_cast<char>(f[pos++]);
    return t;
  };
  if (token() != "P6" || token() != "640" || token() != "350" || token() != "255") return {};
  ++pos;
  if (f.size() - pos != 640u * 350 * 3) return {};
  std::vector<uint32_t> rgb(640 * 350);
  for (size_t i = 0; i < rgb.size(); ++i) {
    rgb[i] =
        static_cast<uint32_t>(f[pos + 3 * i] << 16 | f[pos + 3 * i + 1] << 8 | f[pos + 3 * i + 2]);
  }
  return rgb;
}

void WritePpm(const std::string& path, const PictureIndices& indices) {
  std::string head = "P6\n640 350\n255\n";
  std::vector<uint8_t> out(head.begin(), head.end());
  for (uint8_t c : indices) {
    uint32_t rgb = EgaRgb(StandardEgaPalette[c]);
    out.push_back(static_cast<uint8_t>(rgb >> 16));
    out.push_back(static_cast<uint8_t>(rgb >> 8));
    out.push_back(static_cast<uint8_t>(rgb));
  }
  WriteTestFile(path, out);
}

class PcxPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    EgaReset();
    FilesReset();
  }
  // Decodes NAME.PCX with ReadPcx and with pcxtoppm and compares the pixels, our colour indices
  // being shown through the palette in the file's header (what pcxtoppm uses).
  void ExpectSameAsPcxtoppm(const std::string& name) {
    std::vector<uint8_t> file = ReadAll(name + ".PCX");
    ASSERT_GE(file.size(), 128u);
    ASSERT_EQ(std::system(("pcxtoppm " + name + ".PCX > " + name + ".ppm 2>/dev/null").c_str()), 0);
    std::vector<uint32_t> want = ReadPpm(name + ".ppm");
    ASSERT_EQ(want.size(), 640u * 350);
    auto before = std::make_unique<EgaState>(Ega);
    ASSERT_EQ(ReadPcx(name), PcxLoaded);
    // Display memory as a whole, page 1 and the map mask included, is the literal walk's.
    PcxWalk walk = WalkPcx(file, *before);
    EXPECT_EQ(0, std::memcmp(Ega.Planes, walk.Memory->Planes, sizeof Ega.Planes));
    EXPECT_EQ(Ega.MapMask, walk.Memory->MapMask);
    PictureIndices got = PageIndices(0);
    size_t wrong = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      const uint8_t* rgb = &file[16 + 3 * got[i]];
      uint32_t v = static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
      if (v != want[i] && wrong++ == 0) ADD_FAILURE() << "first difference at pixel " << i;
    }
    EXPECT_EQ(wrong, 0u);
  }
  PictureDir dir_;
};
}  // namespace

TEST_F(PcxPeer, NetpbmPpmtopcxPictures) {
  SKIP_ON_WINDOWS("the netpbm peers are Linux programs");
  if (!HaveTool("ppmtopcx") || !HaveTool("pcxtoppm")) GTEST_SKIP() << "netpbm is not installed";
  struct Case {
    const char* Name;
    PictureIndices Indices;
    const char* Options;
    int Planes;
  };
  const Case cases[] = {
      {"FOTO", DitheredPicture(), "-planes=4", 4}, {"BRUS", NoisePicture(11), "-planes=4", 4},
      {"MOSAIK", ColourfulPicture(), "", 4},       {"PLATT", FlatPicture(12), "-planes=4", 4},
      {"PLATT1", FlatPicture(12), "", 1},  // one colour: ppmtopcx writes a single plane
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EgaReset();
    WritePpm(std::string(c.Name) + ".ppm", c.Indices);
    std::string cmd =
        std::string("ppmtopcx -quiet ") + c.Options + " " + c.Name + ".ppm > " + c.Name + ".PCX";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<uint8_t> file = ReadAll(std::string(c.Name) + ".PCX");
    ASSERT_GE(file.size(), 128u);
    EXPECT_EQ(file[3], 1);  // 1 bit per pixel in each plane
    EXPECT_EQ(file[65], c.Planes);
    EXPECT_EQ(file[66] | file[67] << 8, 80);
    EXPECT_EQ(file[10] | file[11] << 8, 349);
    ExpectSameAsPcxtoppm(c.Name);
  }
}

TEST_F(PcxPeer, GhostscriptPcx16Pictures) {
  SKIP_ON_WINDOWS("the Ghostscript and netpbm peers are Linux programs");
  if (!HaveTool("gs") || !HaveTool("pcxtoppm"))
    GTEST_SKIP() << "Ghostscript or netpbm is not installed";
  // Smooth colour fields that the device halftones into its 16 colours, and some shapes.
  const char* ps =
      "%!\n"
      "0 1 639 { /x exch def 0 1 34 { /y exch def\n"
      "  x 639 div y 34 div 1 x 639 div sub setrgbcolor x y 10 mul 1 10 rectfill } for } for\n"
      "1 1 0 setrgbcolor 100 100 moveto 500 250 lineto 21 setlinewidth stroke\n"
      "0 0 0 setrgbcolor 320 175 60 0 360 arc fill\n"
      "showpage\n";
  WriteTestFile("t.ps", std::vector<uint8_t>(ps, ps + std::strlen(ps)));
  ASSERT_EQ(std::system("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pcx16 -g640x350 -r72 "
                        "-sOutputFile=GS.PCX t.ps >/dev/null 2>&1"),
            0);
  std::vector<uint8_t> file = ReadAll("GS.PCX");
  ASSERT_GE(file.size(), 128u);
  EXPECT_EQ(file[65], 4);
  EXPECT_EQ(file[66] | file[67] << 8, 80);
  ExpectSameAsPcxtoppm("GS");
}
