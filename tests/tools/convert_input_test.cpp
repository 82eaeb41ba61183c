// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// mirako-convert's input side: files built to exhaust memory, damaged photos, CMYK JPEGs, and
// the reduced-scale and row-by-row decoding against a whole decode.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "convert_tool.hpp"
#include "photos/convert_image.hpp"
#include "photos/load_image.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

namespace {

bool HaveImageMagick() {
  int status = -1;
  RunCommand("convert -version >/dev/null 2>&1", &status);
  return status == 0;
}

void Magick(const std::string& args) {
  int status = -1;
  std::string out = RunCommand("convert " + args + " 2>&1", &status);
  ASSERT_EQ(status, 0) << args << ": " << out;
}

std::string Le16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }

// A small real picture with detail everywhere, so a cut anywhere loses pixels.
const char kDetail[] =
    "-size 240x180 gradient:red-blue -fill yellow -draw 'circle 120,90 120,20' "
    "-fill green -draw 'rectangle 10,10 60,170'";

using ConvertInputTest = TempDirTest;

// Each file claims a picture of gigabytes (or is a format whose size is not checked): refused in
// one line, with a failing status and no output, quickly, and inside a memory limit far below
// what decoding would take.
TEST_F(ConvertInputTest, MemoryBombsAreRefusedBeforeDecoding) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
  Magick("-size 16x16 xc:gray small.jpg");
  Magick("-seed 1 -size 400x300 plasma:fractal photo.jpg");
  std::string jpeg = ReadFileBytes("small.jpg");

  // JPEG: the frame header behind 320 KiB of application segments, claiming 60000 x 60000.
  {
    std::string padded = jpeg.substr(0, 2);
    for (int i = 0; i < 5; ++i) padded += "\xFF\xE9" + Be16(65535) + std::string(65533, 'x');
    padded += jpeg.substr(2);
    size_t sof = padded.find("\xFF\xC0", 2);
    ASSERT_NE(sof, std::string::npos);
    padded.replace(sof + 5, 4, Be16(60000) + Be16(60000));
    WriteFileBytes("late-frame.jpg", padded);
  }
  // JPEG: progressive, 10000 x 10000 at full colour resolution: within the pixel limit, but its
  // coefficients alone would take 600 MB.
  Magick(
      "-size 16x16 gradient:red-blue -interlace JPEG -sampling-factor 1x1 small-progressive.jpg");
  {
    std::string p = ReadFileBytes("small-progressive.jpg");
    size_t sof = p.find("\xFF\xC2", 2);
    ASSERT_NE(sof, std::string::npos);
    p.replace(sof + 5, 4, Be16(10000) + Be16(10000));
    WriteFileBytes("progressive.jpg", p);
  }
  // TIFF: the directory past 256 KiB, 60000 x 60000 RGB in one strip.
  {
    std::string t = std::string("II*\0", 4) + Le32(300000);
    t.resize(300000, '\0');
    auto entry = [](uint32_t tag, uint32_t type, uint32_t value) {
      return Le16(tag) + Le16(type) + Le32(1) + Le32(value);
    };
    t += Le16(8) + entry(256, 4, 60000) + entry(257, 4, 60000) + entry(258, 3, 8) +
         entry(259, 3, 1) + entry(262, 3, 2) + entry(273, 4, 8) + entry(277, 3, 3) +
         entry(279, 4, 100) + Le32(0);
    WriteFileBytes("late-directory.tif", t);
  }
  // TIFF: ImageWidth and ImageLength each named twice, 60000 and then 2: read either way, the
  // directory is refused.
  {
    auto entry = [](uint32_t tag, uint32_t type, uint32_t value) {
      return Le16(tag) + Le16(type) + Le32(1) + Le32(value);
    };
    std::string t = std::string("II*\0", 4) + Le32(8) + Le16(10) + entry(256, 4, 60000) +
                    entry(256, 4, 2) + entry(257, 4, 60000) + entry(257, 4, 2) + entry(258, 3, 8) +
                    entry(259, 3, 1) + entry(262, 3, 1) + entry(273, 4, 200) + entry(277, 3, 1) +
                    entry(279, 4, 4) + Le32(0);
    t.resize(200, '\0');
    WriteFileBytes("twice.tif", t + std::string(4, '\x80'));
  }
  // JPEG: a progressive file whose first scan is repeated until it has 60 scans (each one a pass
  // over the whole picture).
  {
    Magick("-seed 2 -size 64x64 plasma:fractal -interlace JPEG scans-base.jpg");
    std::string p = ReadFileBytes("scans-base.jpg");
    size_t first = p.find("\xFF\xDA"), second = p.find("\xFF\xDA", first + 2);
    ASSERT_NE(second, std::string::npos);
    std::string scan = p.substr(first, second - first), many = p.substr(0, second);
    for (int i = 0; i < 60; ++i) many += scan;
    WriteFileBytes("scans.jpg", many + p.substr(second));
  }
  // GIF: a 10 x 10 screen holding a 20000 x 20000 frame.
  WriteFileBytes("big-frame.gif", "GIF89a" + Le16(10) + Le16(10) + std::string("\x80\0\0", 3) +
                                      std::string(6, '\0') + "," + Le16(0) + Le16(0) + Le16(20000) +
                                      Le16(20000) + std::string("\0\x02\x02\x4c\x01\0;", 7));
  // PNG: 20000 x 20000, within the old limit of a side, 400 megapixels.
  WriteFileBytes("square.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) +
                                   std::string("\0\0\x4e\x20\0\0\x4e\x20\x08\x02\0\0\0", 13) +
                                   std::string(64, '\0'));
  // BMP: 15000 x 15000, 24 bits.
  {
    std::string b = "BM" + Le32(54 + 1000) + Le32(0) + Le32(54) + Le32(40) + Le32(15000) +
                    Le32(15000) + Le16(1) + Le16(24) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
                    Le32(0) + Le32(0);
    WriteFileBytes("square.bmp", b + std::string(1000, '\x7f'));
  }
  // WebP: an extended header with a 16384 x 16384 canvas.
  WriteFileBytes("canvas.webp", "RIFF" + Le32(4 + 18 + 8) + "WEBPVP8X" + Le32(10) +
                                    std::string("\0\0\0\0", 4) +
                                    std::string("\xff\x3f\0\xff\x3f\0", 6) + "VP8 " + Le32(0));
  // Formats whose size is not read: refused whatever they claim.
  WriteFileBytes("huge.svg",
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\">"
                 "<rect width=\"1\" height=\"1\"/></svg>");
  WriteFileBytes("huge.ppm", "P6\n50000 50000\n255\n" + std::string(1000, '\x40'));
  WriteFileBytes("huge.tga", std::string("\0\0\x02\0\0\0\0\0\0\0\0\0", 12) + Le16(65535) +
                                 Le16(65535) + std::string("\x18\x20", 2) + std::string(8192, 'z'));

  const std::string tool = std::string(MIRAKO_BINARY_DIR) + "/tools/convert/mirako-convert";
  const std::string tooLarge = "megapixels";
  const std::string notRead =
      "not a picture this program reads (PNG, JPEG, BMP, GIF, WebP, TIFF)\n";
  struct Case {
    const char* File;
    std::string Says;
  };
  const Case cases[] = {{"late-frame.jpg", tooLarge},
                        {"progressive.jpg", "MB to decode"},
                        {"late-directory.tif", tooLarge},
                        {"twice.tif", "names a tag twice"},
                        {"scans.jpg", "more than 32 scans"},
                        {"big-frame.gif", tooLarge},
                        {"square.png", tooLarge},
                        {"square.bmp", tooLarge},
                        {"canvas.webp", tooLarge},
                        {"huge.svg", notRead},
                        {"huge.ppm", notRead},
                        {"huge.tga", notRead},
                        {"photo.jpg", ""}};
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;  // the sanitizer's shadow memory does not fit under an address limit
#else
  const std::string limit = "ulimit -v 262144; ";  // 256 MiB of address space
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    auto start = std::chrono::steady_clock::now();
    int status = -1;
    std::string err = RunCommand(
        "(" + limit + "exec " + ShellQuote(tool) + " " + c.File + " -o OUT.PCX) 2>&1", &status);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (c.Says.empty()) {  // the control: a real photo converts under the same limit
      EXPECT_EQ(status, 0) << err;
      EXPECT_TRUE(fs::exists("OUT.PCX"));
      fs::remove("OUT.PCX");
      continue;
    }
    EXPECT_EQ(status, 1) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(c.Says), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("OUT.PCX"));
    EXPECT_LT(seconds, 1.0);
  }
}

// A photo cut short is an error, never a picture half grey; so is a device given as input.
TEST_F(ConvertInputTest, DamagedFilesAreErrors) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
  for (const char* name :
       {"whole.jpg", "whole.gif", "whole.png", "whole-interlaced.png", "whole.tif", "whole.bmp"}) {
    std::string n = name;
    Magick(std::string(kDetail) +
           (n.find("interlaced") != std::string::npos ? " -interlace PNG "
            : n.find(".tif") != std::string::npos     ? " -compress none "
                                                      : " ") +
           name);
    std::string bytes = ReadFileBytes(name);
    WriteFileBytes("half" + n.substr(5), bytes.substr(0, bytes.size() / 2));
    WriteFileBytes("most" + n.substr(5), bytes.substr(0, bytes.size() - 3));
  }
  std::vector<std::string> damaged;
  for (const char* ext : {".jpg", ".gif", ".png", "-interlaced.png", ".tif", ".bmp"}) {
    damaged.push_back(std::string("half") + ext);
    damaged.push_back(std::string("most") + ext);
  }
  for (const std::string& file : damaged) {
    SCOPED_TRACE(file);
    std::ostringstream err;
    EXPECT_EQ(RunConvert({file, "-o", "OUT.PCX"}, err), 1);
    std::string e = err.str();
    EXPECT_NE(e.find("cut short"), std::string::npos) << e;
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    EXPECT_FALSE(fs::exists("OUT.PCX"));
  }
  for (const char* file :
       {"whole.jpg", "whole.gif", "whole.png", "whole-interlaced.png", "whole.tif", "whole.bmp"}) {
    std::ostringstream err;
    EXPECT_EQ(RunConvert({file, "-o", "OUT.PCX", "--force"}, err), 0) << file << err.str();
  }
  std::ostringstream err;
  EXPECT_EQ(RunConvert({"/dev/zero", "-o", "DEV.PCX"}, err), 1);
  EXPECT_NE(err.str().find("not a regular file"), std::string::npos) << err.str();
}

// A photo cut short while it is read (a copy still running, a stick pulled out): the cut-short
// line and no picture, never a crash. The file is cut once its header has been read.
TEST_F(ConvertInputTest, PhotoCutWhileReadIsAnError) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
  Magick("-seed 4 -size 2400x1800 xc:gray +noise Random -quality 95 big.jpg");
  ASSERT_GT(fs::file_size("big.jpg"), 3u << 20);
  PhotoReadHook = [] { fs::resize_file("big.jpg", 64 << 10); };
  std::ostringstream err;
  int status = RunConvert({"big.jpg", "-o", "OUT.PCX"}, err);
  PhotoReadHook = nullptr;
  std::string e = err.str();
  EXPECT_EQ(status, 1);
  EXPECT_NE(e.find("cut short"), std::string::npos) << e;
  EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
  EXPECT_FALSE(fs::exists("OUT.PCX"));
}

// Photos tagged with each of the eight orientations (EXIF in a JPEG, the tag of a TIFF) decode
// as ImageMagick shows them once it has applied the tag, turned before any fitting.
TEST_F(ConvertInputTest, OrientationIsApplied) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
  // Four quadrants of different colours and a stripe, so every turn and mirror differs.
  Magick(
      "-size 60x40 xc:red -fill blue -draw 'rectangle 30,0 59,19' -fill lime -draw "
      "'rectangle 0,20 29,39' -fill white -draw 'rectangle 5,5 12,8' base.png");
  const char* names[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft",
                         "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
  Magick("base.png -quality 100 -sampling-factor 1x1 base.jpg");
  const std::string jpeg = ReadFileBytes("base.jpg");
  for (int o = 1; o <= 8; ++o) {
    for (const char* ext : {".jpg", ".tif"}) {
      std::string file = "o" + std::to_string(o) + ext;
      SCOPED_TRACE(file);
      if (ext[1] == 'j') {
        // An EXIF segment right after the start, as cameras write it: one big-endian directory
        // holding the orientation.
        std::string exif =
            std::string("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24) +
            Be16(static_cast<uint32_t>(o)) + std::string(6, '\0');
        WriteFileBytes(file, jpeg.substr(0, 2) + "\xFF\xE1" +
                                 Be16(static_cast<uint32_t>(exif.size() + 2)) + exif +
                                 jpeg.substr(2));
      } else {
        Magick(std::string("base.png -orient ") + names[o - 1] + " " + file);
      }
      int status = -1;
      std::string peer =
          RunCommand("convert " + file + " -auto-orient -depth 8 rgb:- 2>/dev/null", &status);
      ASSERT_EQ(status, 0);
      RgbImage image;
      ASSERT_EQ(LoadImageFile(file, image), "");
      EXPECT_EQ(image.Width, o >= 5 ? 40 : 60);
      ASSERT_EQ(image.Pixels.size(), peer.size());
      int worst = 0;
      for (size_t i = 0; i < peer.size(); ++i)
        worst = std::max(worst, std::abs(image.Pixels[i] - static_cast<uint8_t>(peer[i])));
      EXPECT_LE(worst, 8);
    }
  }
  // The whole conversion turns the photo too: a portrait shot shows its own top at the top.
  std::vector<float> upright, turned;
  ASSERT_EQ(LoadImageForEga("o1.jpg", ConvertFitMode::Fit, upright), "");
  ASSERT_EQ(LoadImageForEga("o6.jpg", ConvertFitMode::Fit, turned), "");
  EXPECT_NE(upright, turned);
}

// Adobe CMYK JPEGs store inverted values: decoded, the colours are the ones written.
TEST_F(ConvertInputTest, CmykJpegKeepsItsColours) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
  Magick(std::string(kDetail) + " rgb.png");
  Magick("rgb.png -colorspace CMYK -quality 95 cmyk.jpg");
  RgbImage original, cmyk;
  ASSERT_EQ(LoadImageFile("rgb.png", original), "");
  ASSERT_EQ(LoadImageFile("cmyk.jpg", cmyk), "");
  ASSERT_EQ(cmyk.Width, original.Width);
  ASSERT_EQ(cmyk.Pixels.size(), original.Pixels.size());
  double total = 0;
  for (size_t i = 0; i < cmyk.Pixels.size(); ++i)
    total += std::abs(cmyk.Pixels[i] - original.Pixels[i]);
  EXPECT_LT(total / cmyk.Pixels.size(), 4.0);
}

// What the tool decodes straight into the resampler matches the whole picture resampled: exactly
// for PNG (row by row, or whole for interlaced files), closely for a JPEG decoded at a reduced
// scale, whichever rows and columns the shape leaves out.
TEST_F(ConvertInputTest, StreamedDecodingMatchesAWholeDecode) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
  const char* kSource = "-seed 3 -size 260x195 plasma:fractal -blur 0x1";
  struct Case {
    const char* File;
    const char* Options;
    double MeanLimit;  // of linear light; 0 means exactly equal
  };
  const Case cases[] = {
      {"big.jpg", "-resize 1800x1350! -quality 92", 0.002},
      {"wide.jpg", "-resize 2400x1100! -quality 92", 0.002},
      {"tall.jpg", "-resize 1500x2400! -quality 92", 0.002},
      {"plain.png", "-resize 1700x1100! -define png:compression-level=1", 0},
      {"interlaced.png", "-resize 900x1400! -interlace PNG -define png:compression-level=1", 0}};
  for (const Case& c : cases) {
    Magick(std::string(kSource) + " " + c.Options + " " + c.File);
    RgbImage whole;
    ASSERT_EQ(LoadImageFile(c.File, whole), "");
    for (ConvertFitMode fit : {ConvertFitMode::Fill, ConvertFitMode::Fit}) {
      SCOPED_TRACE(std::string(c.File) + (fit == ConvertFitMode::Fit ? " fit" : " fill"));
      std::vector<float> streamed;
      ASSERT_EQ(LoadImageForEga(c.File, fit, streamed), "");
      std::vector<float> reference = ResampleToEga(whole, fit);
      ASSERT_EQ(streamed.size(), reference.size());
      double sum = 0, worst = 0;
      for (size_t i = 0; i < streamed.size(); ++i) {
        double d = std::fabs(streamed[i] - reference[i]);
        sum += d;
        worst = std::max(worst, d);
      }
      if (c.MeanLimit == 0) {
        EXPECT_EQ(worst, 0.0);
      } else {
        EXPECT_LT(sum / streamed.size(), c.MeanLimit);
        EXPECT_LT(worst, 0.15);  // at most at the edge of the letterbox
      }
    }
  }
}

}  // namespace
