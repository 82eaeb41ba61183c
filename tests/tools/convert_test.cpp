// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// mirako-convert: exact round trips, the shapes it makes, its errors, and what the game loads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "convert_tool.hpp"
#include "photos/convert_image.hpp"
#include "photos/import_photo.hpp"
#include "photos/load_image.hpp"
#include "pictures/pcx.hpp"
#include "pictures/picture_files.hpp"
#include "pictures/scr.hpp"
#include "platform/ega.hpp"
#include "support/game_colours.hpp"
#include "support/picture_fixtures.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

namespace {

struct RunOutcome {
  int Status;
  std::string Err;
  std::string Out;
};

RunOutcome Convert(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = RunConvert(args, out, err);
  return {status, err.str(), out.str()};
}

uint32_t StandardRgb(int index) { return EgaRgb(StandardEgaPalette[index]); }

// A 24-bit bottom-up BMP, the simplest kind, written without any library.
std::string Bmp(int w, int h, const std::function<uint32_t(int, int)>& rgbAt) {
  int stride = (w * 3 + 3) & ~3;
  std::string out(54 + static_cast<size_t>(stride) * h, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  out[26] = 1;
  out[28] = 24;
  for (int y = 0; y < h; ++y) {
    size_t row = 54 + static_cast<size_t>(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      uint32_t c = rgbAt(x, y);
      out[row + x * 3] = static_cast<char>(c);
      out[row + x * 3 + 1] = static_cast<char>(c >> 8);
      out[row + x * 3 + 2] = static_cast<char>(c >> 16);
    }
  }
  return out;
}

// Fine detail and flat areas over all 16 colours.
int PatternIndex(int x, int y) { return ((x / 7) + (y / 5) * 3 + (x * y) % 3) % 16; }

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool HaveImageMagick() {
  int status = -1;
  RunCommand("convert -version >/dev/null 2>&1", &status);
  return status == 0;
}

using ConvertTest = TempDirTest;

// An input already in the 16 standard colours comes back pixel for pixel through the game's
// own readers, in both formats, and the SCR keeps the standard palette.
TEST_F(ConvertTest, StandardColoursRoundTripExactly) {
  WriteFileBytes("in.bmp",
                 Bmp(640, 350, [](int x, int y) { return StandardRgb(PatternIndex(x, y)); }));
  for (const char* format : {"pcx", "scr"}) {
    SCOPED_TRACE(format);
    // Two names: the game would not list a PCX and an SCR of one name side by side.
    std::string out = format[0] == 'p' ? "OUTP.PCX" : "OUTS.SCR";
    RunOutcome r = Convert({"in.bmp", "-o", out, "--format", format, "--dither", "none"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EgaReset();
    std::memset(Ega.Palette, 0x3F, 16);
    if (format[0] == 'p')
      ASSERT_EQ(ReadPcx("OUTP"), PcxLoaded);
    else
      ASSERT_EQ(ReadScr("OUTS", 0), ScrLoaded);
    EXPECT_EQ(0, std::memcmp(Ega.Palette, StandardEgaPalette, 16));
    int wrong = 0;
    for (int y = 0; y < EgaHeight; ++y)
      for (int x = 0; x < EgaWidth; ++x) wrong += EgaPixel(0, x, y) != PatternIndex(x, y);
    EXPECT_EQ(wrong, 0);
  }
}

// Sixteen EGA colours that are not the standard set: the SCR palette is exactly those colours,
// darkest first and brightest last, and every pixel shows its own colour.
TEST_F(ConvertTest, ScrKeepsAPicturesOwnSixteenColours) {
  const uint8_t own[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                           0x06, 0x10, 0x20, 0x30, 0x24, 0x12, 0x09, 0x3F};
  WriteFileBytes("in.bmp",
                 Bmp(640, 350, [&](int x, int y) { return EgaRgb(own[PatternIndex(x, y)]); }));
  RunOutcome r = Convert({"in.bmp", "-o", "OWN.SCR", "--dither", "none"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EgaReset();
  ASSERT_EQ(ReadScr("OWN", 0), ScrLoaded);
  std::vector<uint8_t> shown(Ega.Palette, Ega.Palette + 16), wanted(own, own + 16);
  std::sort(shown.begin(), shown.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(shown, wanted);
  EXPECT_EQ(Ega.Palette[0], 0x00);
  EXPECT_EQ(Ega.Palette[15], 0x3F);
  int wrong = 0;
  for (int y = 0; y < EgaHeight; ++y)
    for (int x = 0; x < EgaWidth; ++x)
      wrong += EgaRgb(Ega.Palette[EgaPixel(0, x, y)]) != EgaRgb(own[PatternIndex(x, y)]);
  EXPECT_EQ(wrong, 0);
}

// A photo-like picture: smooth fields and fine texture between two sRGB colours, channel by
// channel.
uint32_t PhotoColour(int x, int y, uint32_t lo, uint32_t hi) {
  double t[3] = {0.5 + 0.5 * std::sin(x * 0.013 + 2 * std::sin(y * 0.021)),
                 0.5 + 0.5 * std::sin(y * 0.017 + x * 0.006),
                 0.5 + 0.5 * std::sin((x + y) * 0.009 + std::sin(x * 0.05) * 0.5)};
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    int a = static_cast<int>(lo >> (16 - 8 * c) & 0xFF),
        b = static_cast<int>(hi >> (16 - 8 * c) & 0xFF);
    double grain = ((x * 7919 + y * 104729 + c * 31) % 17) / 16.0 - 0.5;
    double v = a + (b - a) * std::clamp(0.7 * t[c] + 0.3 * t[(c + 1) % 3] + 0.1 * grain, 0.0, 1.0);
    out |= static_cast<uint32_t>(std::lround(v)) << (16 - 8 * c);
  }
  return out;
}

// Over any converted SCR picture the game stays readable: the menus' black-on-white text at 7:1
// or more, the cursor frame in a colour the picture's large areas do not have and visible on
// every cell at 800 pieces, the pointer's outline against its fill.
TEST_F(ConvertTest, ScrPalettesKeepTheGameReadable) {
  struct Case {
    const char* Name;
    uint32_t Low, High;
    bool FrameEverywhere;  // a picture with every colour somewhere hides any frame somewhere
  };
  const Case cases[] = {{"DARK", 0x000000, 0x3C3428, true},    // a night shot
                        {"BRIGHT", 0xC8CCC0, 0xFFFFFF, true},  // snow, overexposed
                        {"YELLOW", 0xB08800, 0xFFF070, true},  // a field of rape in bloom
                        {"WIDE", 0x000000, 0xFFFFFF, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFileBytes("in.bmp",
                   Bmp(640, 480, [&](int x, int y) { return PhotoColour(x, y, c.Low, c.High); }));
    RunOutcome r = Convert({"in.bmp", "-o", std::string(c.Name) + ".SCR", "--force"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EgaReset();
    ASSERT_EQ(ReadScr(c.Name, 0), ScrLoaded);
    GameColours g = MeasureGameColours(PageIndices(0), Ega.Palette);
    EXPECT_TRUE(g.DarkestFirst);
    EXPECT_GE(g.MenuContrast, 7.0);
    EXPECT_LE(g.FrameShare, 0.1);
    EXPECT_GE(g.FrameDistance, 1.0 / 3);
    EXPECT_GE(g.PointerContrast, 3.0);
    if (c.FrameEverywhere) {
      EXPECT_LE(WorstHiddenFrame(PageIndices(0), Ega.Palette, 32, 25), 0.5);
    }
  }
}

// Pictures whose best cursor-frame colour from outside the palette would be the darkest (a
// photo fading into white) or the brightest (a plasma with deep shadows) of the chosen colours:
// the palette arrangement once erased a colour that was not in its list there. Each converts,
// the frame lies strictly between the menus' colours, and all 16 colours differ.
TEST_F(ConvertTest, ScrFrameColourNeverTakesAnEnd) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
  const std::pair<const char*, const char*> cases[] = {
      {"DARKEST",
       "-seed 2 -size 400x300 plasma:fractal -blur 0x1 \\( -size 400x300 "
       "gradient:black-white \\) -compose screen -composite"},
      {"BRIGHTEST", "-seed 1 -size 400x300 plasma:fractal -blur 0x1"}};
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    int status = -1;
    std::string made = RunCommand(std::string("convert ") + make + " in.png 2>&1", &status);
    ASSERT_EQ(status, 0) << made;
    RunOutcome r = Convert({"in.png", "-o", std::string(name) + ".SCR"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EgaReset();
    ASSERT_EQ(ReadScr(name, 0), ScrLoaded);
    GameColours g = MeasureGameColours(PageIndices(0), Ega.Palette);
    EXPECT_TRUE(g.DarkestFirst);
    std::vector<uint8_t> colours(Ega.Palette, Ega.Palette + 16);
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_NE(Ega.Palette[14], Ega.Palette[0]);
    EXPECT_NE(Ega.Palette[14], Ega.Palette[15]);
  }
}

// The converted file, played: the picture menu lists it and page 0 shows it.
TEST_F(ConvertTest, ConvertedPictureLoadsInTheGame) {
  WriteFileBytes("photo.bmp",
                 Bmp(640, 350, [](int x, int y) { return StandardRgb(PatternIndex(x, y)); }));
  ASSERT_EQ(Convert({"photo.bmp", "--format", "scr", "--dither", "none"}).Status, 0);
  ASSERT_TRUE(fs::exists("PHOTO.SCR"));
  ScriptOptions keysOnly;
  keysOnly.NoMouse = true;  // no pointer drawn over the picture
  ScriptResult r = RunScript(
      "key ENTER\nkey F2\nkey ENTER\nsnap picture.png 0\nkey F3\ntype 7\nkey ENTER\n", keysOnly);
  ASSERT_EQ(r.ExitStatus, 0) << r.Error;
  ASSERT_EQ(r.Snaps.size(), 1u);
  // Below the menu bar the page holds the picture.
  int wrong = 0;
  for (int y = 40; y < EgaHeight; ++y)
    for (int x = 0; x < EgaWidth; ++x)
      wrong += r.Snaps[0].Indices[y * EgaWidth + x] != PatternIndex(x, y);
  EXPECT_EQ(wrong, 0);
}

// Every format the tool promises, made by ImageMagick, decodes to the same pixels.
TEST_F(ConvertTest, ReadsEveryPromisedFormat) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
  auto rgb = [](int x, int y) { return StandardRgb(PatternIndex(x, y)); };
  WriteFileBytes("in.bmp", Bmp(96, 40, rgb));
  struct Case {
    const char* Name;
    const char* Options;
    bool Lossless;
  };
  const Case cases[] = {{"in.png", "", true},
                        {"in.gif", "", true},
                        {"in.tif", "-compress lzw", true},
                        {"in.webp", "-define webp:lossless=true", true},
                        {"in.jpg", "-quality 95", false},
                        {"in2.bmp", "", true},
                        {"lossy.webp", "-quality 90", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int status = -1;
    RunCommand(std::string("convert in.bmp ") + c.Options + " " + c.Name + " 2>&1", &status);
    ASSERT_EQ(status, 0);
    RgbImage image;
    ASSERT_EQ(LoadImageFile(c.Name, image), "");
    ASSERT_EQ(image.Width, 96);
    ASSERT_EQ(image.Height, 40);
    // Lossless files give back the pixels written; every file decodes as ImageMagick decodes it.
    std::string peer = RunCommand(std::string("convert ") + c.Name + " -depth 8 rgb:-", &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(peer.size(), image.Pixels.size());
    int worstOriginal = 0, worstPeer = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 96; ++x)
        for (int k = 0; k < 3; ++k) {
          size_t at = static_cast<size_t>((y * 96 + x) * 3 + k);
          int want = (rgb(x, y) >> (16 - 8 * k)) & 0xFF;
          worstOriginal = std::max(worstOriginal, std::abs(image.Pixels[at] - want));
          worstPeer =
              std::max(worstPeer, std::abs(image.Pixels[at] - static_cast<uint8_t>(peer[at])));
        }
    if (c.Lossless) {
      EXPECT_EQ(worstOriginal, 0);
    }
    EXPECT_LE(worstPeer, c.Lossless ? 0 : 8);
  }
}

// Run-length BMPs (8 bits from ImageMagick; 4 bits made by hand, with runs, an absolute stretch,
// a jump and the end of the picture) decode as ImageMagick decodes them.
TEST_F(ConvertTest, ReadsRunLengthBmps) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
  WriteFileBytes("in.bmp",
                 Bmp(96, 40, [](int x, int y) { return StandardRgb(PatternIndex(x, y)); }));
  int status = -1;
  RunCommand("convert in.bmp -compress RLE BMP3:rle8.bmp 2>&1", &status);
  ASSERT_EQ(status, 0);
  std::string palette;
  for (int i = 0; i < 16; ++i) {
    uint32_t c = StandardRgb(i);
    palette += std::string{static_cast<char>(c), static_cast<char>(c >> 8),
                           static_cast<char>(c >> 16), '\0'};
  }
  const std::string runs(
      "\x08\x12\0\0\0\x05\x34\x56\x70\0\x03\x88\0\0\0\x02\x02\x01\x02\xF0\0\0\0\x01", 24);
  auto le32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  uint32_t offset = 14 + 40 + 64;
  WriteFileBytes("rle4.bmp", "BM" + le32(offset + 24) + le32(0) + le32(offset) + le32(40) +
                                 le32(8) + le32(4) + std::string("\x01\0\x04\0", 4) + le32(2) +
                                 le32(24) + le32(0) + le32(0) + le32(16) + le32(0) + palette +
                                 runs);
  for (const char* name : {"rle8.bmp", "rle4.bmp"}) {
    SCOPED_TRACE(name);
    RgbImage image;
    ASSERT_EQ(LoadImageFile(name, image), "");
    std::string peer = RunCommand(std::string("convert ") + name + " -depth 8 rgb:-", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::string(image.Pixels.begin(), image.Pixels.end()), peer);
  }
  // Cut in the middle of its runs: refused.
  std::string cut = ReadFileBytes("rle4.bmp");
  WriteFileBytes("cut.bmp", cut.substr(0, cut.size() - 6));
  RgbImage image;
  EXPECT_NE(LoadImageFile("cut.bmp", image).find("cut short"), std::string::npos);
}

// Errors: one line on stderr, a failing status, and nothing left behind in the folder.
TEST_F(ConvertTest, ErrorsAreOneLineAndLeaveNothing) {
  WriteFileBytes("notes.png", "these are not pixels\n");
  // A PNG header claiming 30000 x 20 pixels: refused before any decoding.
  std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  huge += std::string("\0\0\x75\x30\0\0\0\x14\x08\x02\0\0\0", 13);
  WriteFileBytes("huge.png", huge);
  WriteFileBytes("good.bmp", Bmp(8, 8, [](int, int) { return 0xFFFFFFu; }));
  WriteFileBytes("TAKEN.PCX", "keep me");
  struct Case {
    std::vector<std::string> Args;
    int Status;
    const char* Says;
  };
  const Case cases[] = {
      {{"missing.png"}, 1, "cannot open"},
      {{"notes.png"}, 1, "not a picture"},
      {{"huge.png"}, 1, "30000 x 20"},
      {{"good.bmp", "-o", "TAKEN.PCX"}, 1, "already exists"},
      {{"good.bmp", "-o", "no/such/dir/X.PCX"}, 1, "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args[0] + (c.Args.size() > 1 ? " " + c.Args.back() : ""));
    RunOutcome r = Convert(c.Args);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  }
  EXPECT_EQ(ReadFileBytes("TAKEN.PCX"), "keep me");
  EXPECT_EQ(FilesIn(Dir()),
            (std::vector<std::string>{"TAKEN.PCX", "good.bmp", "huge.png", "notes.png"}));
}

TEST_F(ConvertTest, CommandLineMistakesShowUsage) {
  WriteFileBytes("good.bmp", Bmp(8, 8, [](int, int) { return 0u; }));
  const std::vector<std::vector<std::string>> cases = {{"good.bmp", "--format", "gif"},
                                                       {"good.bmp", "--dither", "random"},
                                                       {"good.bmp", "--sharpen"},
                                                       {},
                                                       {"good.bmp", "-o"},
                                                       {"a.bmp", "b.bmp"}};
  for (const auto& args : cases) {
    RunOutcome r = Convert(args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("usage: mirako-convert"), std::string::npos) << r.Err;
  }
  EXPECT_EQ(FilesIn(Dir()), std::vector<std::string>{"good.bmp"});
}

TEST_F(ConvertTest, ForceReplacesAndTheDefaultNameFollowsTheInput) {
  WriteFileBytes("Holiday Photo.bmp", Bmp(640, 350, [](int, int) { return StandardRgb(1); }));
  WriteFileBytes("HOLIDAY_.PCX", "old");
  EXPECT_EQ(Convert({"Holiday Photo.bmp"}).Status, 1);
  EXPECT_EQ(ReadFileBytes("HOLIDAY_.PCX"), "old");
  RunOutcome r = Convert({"Holiday Photo.bmp", "--force"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadFileBytes("HOLIDAY_.PCX").substr(0, 1), "\x0a");
  ASSERT_EQ(Convert({"Holiday Photo.bmp", "--format", "scr", "--force"}).Status, 0);
  EXPECT_EQ(FilesIn(Dir()),
            (std::vector<std::string>{"HOLIDAY_.PCX", "HOLIDAY_.SCR", "Holiday Photo.bmp"}));
}

// On success one line names the file and its format. A picture of the same name in the other
// format in the output's folder is refused, naming it, because the game would list both names
// and open only one; --force writes it anyway.
TEST_F(ConvertTest, SaysWhatItWroteAndRefusesATwinInTheOtherFormat) {
  WriteFileBytes("grace.bmp", Bmp(64, 48, [](int x, int) { return x < 32 ? 0xFF0000u : 0xFFu; }));
  RunOutcome pcx = Convert({"grace.bmp"});
  ASSERT_EQ(pcx.Status, 0) << pcx.Err;
  EXPECT_EQ(pcx.Out, "mirako-convert: wrote GRACE.PCX (PCX, the standard 16 colours)\n");
  EXPECT_EQ(pcx.Err, "");

  RunOutcome twin = Convert({"grace.bmp", "--format", "scr"});
  EXPECT_EQ(twin.Status, 1);
  EXPECT_NE(twin.Err.find("GRACE.PCX has the same name"), std::string::npos) << twin.Err;
  EXPECT_EQ(std::count(twin.Err.begin(), twin.Err.end(), '\n'), 1) << twin.Err;
  EXPECT_EQ(twin.Out, "");
  EXPECT_FALSE(fs::exists("GRACE.SCR"));

  // In another folder, whatever the case of the twin's name.
  fs::create_directory("pics");
  WriteFileBytes("pics/grace.scr", "an older picture");
  RunOutcome there = Convert({"grace.bmp", "-o", "pics/GRACE.PCX"});
  EXPECT_EQ(there.Status, 1);
  EXPECT_NE(there.Err.find("pics/grace.scr"), std::string::npos) << there.Err;
  EXPECT_FALSE(fs::exists("pics/GRACE.PCX"));

  // A name that differs only in case is the same picture to the game: refused, naming it, and
  // no note about the name, which the game lists.
  RunOutcome upper = Convert({"grace.bmp", "-o", "DOG.pcx"});
  ASSERT_EQ(upper.Status, 0) << upper.Err;
  EXPECT_EQ(upper.Err, "");
  for (const char* other : {"dog.Pcx", "Dog.scr"}) {
    SCOPED_TRACE(other);
    RunOutcome lower = Convert({"grace.bmp", "-o", other});
    EXPECT_EQ(lower.Status, 1);
    EXPECT_NE(lower.Err.find("DOG.pcx has the same name"), std::string::npos) << lower.Err;
    EXPECT_EQ(std::count(lower.Err.begin(), lower.Err.end(), '\n'), 1) << lower.Err;
    EXPECT_FALSE(fs::exists(other));
  }
  EXPECT_EQ(Convert({"grace.bmp", "-o", "dog.Pcx", "--force"}).Status, 0);
  RunOutcome note = Convert({"grace.bmp", "-o", "grace.png.out"});
  EXPECT_NE(note.Err.find("note: the game lists only names ending in .pcx or .scr"),
            std::string::npos)
      << note.Err;

  RunOutcome forced = Convert({"grace.bmp", "--format", "scr", "--force"});
  ASSERT_EQ(forced.Status, 0) << forced.Err;
  EXPECT_EQ(forced.Out,
            "mirako-convert: wrote GRACE.SCR (SCR, 16 colours chosen for the picture)\n");
}

// The picture menu shows only the first 23 names in order: a picture written beyond them, in the
// folder it is written to, gets a note; one that comes among them gets none.
TEST_F(ConvertTest, SaysWhenThePictureMenuWillNotListThePicture) {
  WriteFileBytes("grace.bmp", Bmp(64, 48, [](int x, int) { return x < 32 ? 0xFF0000u : 0xFFu; }));
  fs::create_directory("full");
  for (char c = 'B'; c < 'B' + 23; ++c) WriteFileBytes("full/" + std::string(1, c) + ".PCX", "x");
  const std::string note = "the picture menu lists only the first 23 pictures by name";
  RunOutcome late = Convert({"grace.bmp", "-o", "full/ZEBRA.PCX"});
  ASSERT_EQ(late.Status, 0) << late.Err;
  EXPECT_NE(late.Err.find(note), std::string::npos) << late.Err;
  EXPECT_EQ(std::count(late.Err.begin(), late.Err.end(), '\n'), 1) << late.Err;
  RunOutcome early = Convert({"grace.bmp", "-o", "full/apple.pcx"});
  ASSERT_EQ(early.Status, 0) << early.Err;
  EXPECT_EQ(early.Err, "");
  // The current folder has room.
  RunOutcome here = Convert({"grace.bmp", "-o", "ZEBRA.PCX"});
  ASSERT_EQ(here.Status, 0) << here.Err;
  EXPECT_EQ(here.Err, "");
}

// --help explains every option, a few lines each, on standard output.
TEST(ConvertHelp, ExplainsEveryOption) {
  std::ostringstream out, err;
  ASSERT_EQ(RunConvert({"--help"}, out, err), 0);
  EXPECT_EQ(err.str(), "");
  std::string help = out.str();
  EXPECT_EQ(help.rfind("usage: mirako-convert", 0), 0u);
  for (const char* option : {"-o, --output", "--format pcx|scr", "--fill", "--fit",
                             "--dither fs|ordered|none", "-f, --force", "-h, --help", "--version"})
    EXPECT_NE(help.find(std::string("\n  ") + option), std::string::npos) << option;
  std::istringstream lines(help);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 120u) << line;
  EXPECT_GE(count, 10);
  EXPECT_LE(count, 30);
}

// --version and --help answer on standard output with status 0 and touch nothing, whatever else
// the command line holds.
TEST_F(ConvertTest, VersionAndHelpTouchNothing) {
  for (const char* option : {"--version", "--help"}) {
    SCOPED_TRACE(option);
    RunOutcome r = Convert({"missing.jpg", option, "-o", "OUT.PCX"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "");
    if (option[2] == 'v') {
      EXPECT_EQ(r.Out, "mirako-convert " MIRAKO_VERSION "\n");
    }
  }
  EXPECT_TRUE(FilesIn(Dir()).empty());
}

// --force replaces a regular file only: a FIFO, a folder, a symbolic link or a device node
// named as the output is refused with one line and left as it was.
TEST_F(ConvertTest, ForceReplacesOnlyARegularFile) {
  WriteFileBytes("in.bmp", Bmp(16, 16, [](int, int) { return 0x00AA00u; }));
  WriteFileBytes("elsewhere.txt", "not a picture");
  ASSERT_EQ(mkfifo("FIFO.PCX", 0644), 0);
  fs::create_directory("DIR.PCX");
  fs::create_symlink("elsewhere.txt", "LINK.PCX");
  bool device = mknod("NULL.PCX", S_IFCHR | 0666, makedev(1, 3)) == 0;
  std::vector<std::string> names = {"FIFO.PCX", "DIR.PCX", "LINK.PCX"};
  if (device) names.push_back("NULL.PCX");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    fs::file_type before = fs::symlink_status(name).type();
    for (bool force : {false, true}) {
      std::vector<std::string> args = {"in.bmp", "-o", name};
      if (force) args.push_back("--force");
      RunOutcome r = Convert(args);
      EXPECT_EQ(r.Status, 1);
      EXPECT_NE(r.Err.find("not a regular file"), std::string::npos) << r.Err;
      EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
      EXPECT_EQ(fs::symlink_status(name).type(), before);
    }
  }
  EXPECT_EQ(ReadFileBytes("elsewhere.txt"), "not a picture");
  // Nothing else was left in the folder (no temporary file).
  std::vector<std::string> want = {"DIR.PCX", "FIFO.PCX", "LINK.PCX"};
  if (device) want.push_back("NULL.PCX");
  want.insert(want.end(), {"elsewhere.txt", "in.bmp"});
  EXPECT_EQ(FilesIn(Dir()), want);
}

// The import the game and the launcher use: the tool's name in the given folder; a taken name
// (in any case, or by the other format's twin) is refused, or replaced by a free one with the
// number at its end, and nothing of the player's is touched. A bad photo gives its line.
TEST_F(ConvertTest, ImportPhotoTakesAFreeNameOrRefuses) {
  WriteFileBytes("Holiday Photo.bmp", Bmp(64, 48, [](int x, int) { return x < 32 ? 0xFFu : 0u; }));
  WriteFileBytes("bad.png", "not a png");
  fs::create_directory("pics");
  PhotoImport first = ImportPhoto("Holiday Photo.bmp", "pics", false);
  ASSERT_EQ(first.Error, "");
  EXPECT_EQ(first.Name, "HOLIDAY_.PCX");
  std::string made = ReadFileBytes("pics/HOLIDAY_.PCX");
  // The same bytes as the tool writes with its defaults.
  ASSERT_EQ(Convert({"Holiday Photo.bmp", "-o", "TOOL.PCX"}).Status, 0);
  EXPECT_EQ(made, ReadFileBytes("TOOL.PCX"));

  PhotoImport refused = ImportPhoto("Holiday Photo.bmp", "pics", false);
  EXPECT_EQ(refused.Name, "");
  EXPECT_EQ(refused.Error, "pics/HOLIDAY_.PCX: already exists");
  WriteFileBytes("pics/HOLIDAY2.SCR", "the player's own");
  PhotoImport free = ImportPhoto("Holiday Photo.bmp", "pics", true);
  ASSERT_EQ(free.Error, "");
  EXPECT_EQ(free.Name, "HOLIDAY3.PCX");  // 2 is the other format's twin
  EXPECT_EQ(ReadFileBytes("pics/HOLIDAY3.PCX"), made);
  EXPECT_EQ(ReadFileBytes("pics/HOLIDAY2.SCR"), "the player's own");

  PhotoImport bad = ImportPhoto("bad.png", "pics", true);
  EXPECT_EQ(bad.Name, "");
  EXPECT_EQ(bad.Error.rfind("bad.png: not a picture", 0), 0u) << bad.Error;
  EXPECT_EQ(FilesIn("pics"),
            (std::vector<std::string>{"HOLIDAY2.SCR", "HOLIDAY3.PCX", "HOLIDAY_.PCX"}));
}

TEST(ConvertNames, DefaultOutputName) {
  const std::pair<const char*, const char*> cases[] = {
      {"cat.jpg", "CAT.PCX"},
      {"/photos/chelsea-the-cat.png", "CHELSEA-.PCX"},
      {"dir.d/summer 2024.jpg", "SUMMER_2.PCX"},
      {"år.png", "__R.PCX"},
      {"archive.tar.gz", "ARCHIVE_.PCX"},
      {"noext", "NOEXT.PCX"}};
  for (auto& [in, want] : cases) EXPECT_EQ(DefaultOutputName(in, ConvertFormat::Pcx), want) << in;
  EXPECT_EQ(DefaultOutputName("cat.jpg", ConvertFormat::Scr), "CAT.SCR");
}

// Shapes: 640 x 350 shows 4:3, so a 2:1 picture loses its sides (fill) or gets black bars above
// and below (fit), and a 4:3 picture fills the screen either way.
TEST(ConvertShapes, FillCropsAndFitLetterboxes) {
  RgbImage wide;
  wide.Width = 800;
  wide.Height = 400;
  wide.Pixels.resize(800 * 400 * 3);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x) {
      // Red stripes at the far sides, which a 4:3 crop (533 of 800 columns) cuts off.
      bool side = x < 100 || x >= 700;
      uint8_t* p = &wide.Pixels[(y * 800 + x) * 3];
      p[0] = 0xFF;
      p[1] = side ? 0 : 0xFF;
      p[2] = side ? 0 : 0xFF;
    }
  ConvertOptions o;
  o.Dither = ConvertDither::None;
  EgaImage fill = ConvertToEga(wide, o);
  int notWhite = 0;
  for (uint8_t i : fill.Indices) notWhite += i != 15;
  EXPECT_EQ(notWhite, 0);

  o.Fit = ConvertFitMode::Fit;
  EgaImage fit = ConvertToEga(wide, o);
  // 800 x 400 in an 800 x 600 frame: the picture takes the middle 2/3 of the 350 lines.
  auto row = [&](int y) {
    int black = 0;
    for (int x = 0; x < EgaWidth; ++x) black += fit.Indices[y * EgaWidth + x] == 0;
    return black;
  };
  EXPECT_EQ(row(0), EgaWidth);
  EXPECT_EQ(row(55), EgaWidth);
  EXPECT_EQ(row(62), 0);
  EXPECT_EQ(row(175), 0);
  EXPECT_EQ(row(287), 0);
  EXPECT_EQ(row(294), EgaWidth);
  EXPECT_EQ(row(349), EgaWidth);
  EXPECT_EQ(fit.Indices[175 * EgaWidth + 5], 4);  // the red stripe is kept
}

// Error diffusion keeps the tone in linear light: flat grey comes out, on average, as bright as
// it went in; ordered dithering comes close.
TEST(ConvertDithering, FlatToneKeepsItsLightLevel) {
  for (uint8_t grey : {40, 128, 200}) {
    std::vector<float> linear(EgaWidth * EgaHeight * 3, SrgbToLinear(grey));
    for (auto [dither, tolerance] :
         {std::pair{ConvertDither::Diffusion, 0.004}, {ConvertDither::Ordered, 0.06}}) {
      std::vector<uint8_t> idx(EgaWidth * EgaHeight);
      DitherToPalette(linear.data(), StandardEgaPalette, dither, idx.data());
      double sum = 0;
      for (uint8_t i : idx) {
        uint32_t rgb = StandardRgb(i);
        sum += SrgbToLinear(static_cast<uint8_t>(rgb >> 16)) +
               SrgbToLinear(static_cast<uint8_t>(rgb >> 8)) +
               SrgbToLinear(static_cast<uint8_t>(rgb));
      }
      EXPECT_NEAR(sum / (3.0 * idx.size()), SrgbToLinear(grey), tolerance)
          << "grey " << int(grey) << (dither == ConvertDither::Ordered ? " ordered" : " diffusion");
    }
  }
}

// The chosen SCR palette dithers at least as well as the standard one, and better on a picture
// whose colours the standard palette serves badly.
TEST(ConvertPalette, ChosenPaletteNeverLosesToTheStandardOne) {
  std::vector<float> linear(EgaWidth * EgaHeight * 3);
  for (int y = 0; y < EgaHeight; ++y)
    for (int x = 0; x < EgaWidth; ++x) {
      // Warm browns and olive greens, a smooth two-way gradient.
      float* p = &linear[(y * EgaWidth + x) * 3];
      p[0] = SrgbToLinear(static_cast<uint8_t>(90 + x * 120 / EgaWidth));
      p[1] = SrgbToLinear(static_cast<uint8_t>(60 + y * 100 / EgaHeight));
      p[2] = SrgbToLinear(static_cast<uint8_t>(20 + (x + y) % 30));
    }
  uint8_t chosen[16];
  ChoosePalette(linear.data(), ConvertDither::Diffusion, chosen);
  std::vector<uint8_t> a(EgaWidth * EgaHeight), b(EgaWidth * EgaHeight);
  DitherToPalette(linear.data(), chosen, ConvertDither::Diffusion, a.data());
  DitherToPalette(linear.data(), StandardEgaPalette, ConvertDither::Diffusion, b.data());
  double mine = DitheredError(linear.data(), chosen, a.data());
  double standard = DitheredError(linear.data(), StandardEgaPalette, b.data());
  EXPECT_LT(mine, standard * 0.8);
  for (uint8_t v : chosen) EXPECT_LT(v, 64);
}

}  // namespace
