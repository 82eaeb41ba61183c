// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The bundled pictures: they load, tell their pieces apart, and are what the tool draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "pictures/pcx.hpp"
#include "pictures/picture_files.hpp"
#include "pictures/scr.hpp"
#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "support/game_colours.hpp"
#include "support/picture_fixtures.hpp"

namespace {
namespace fs = std::filesystem;
const fs::path kPictures = fs::path(MIRAKO_SOURCE_DIR) / "pictures";

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

size_t DistinctPieces(const PictureIndices& px, int cols, int rows) {
  int w = 640 / cols, h = 350 / rows;
  std::set<std::vector<uint8_t>> pieces;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      std::vector<uint8_t> piece;
      for (int y = r * h; y < (r + 1) * h; ++y) {
        piece.insert(piece.end(), px.begin() + y * 640 + c * w, px.begin() + y * 640 + (c + 1) * w);
      }
      pieces.insert(piece);
    }
  }
  return pieces.size();
}
}  // namespace

TEST(BundledPictures, LoadWithDistinctPiecesAtEveryLevel) {
  PictureDir dir;
  fs::copy_file(kPictures / "MOSAIK.PCX", "MOSAIK.PCX");
  fs::copy_file(kPictures / "HAVET.SCR", "HAVET.SCR");
  EgaReset();
  FilesReset();
  ASSERT_EQ(ReadScr("HAVET", 0), ScrLoaded);
  EXPECT_NE(0, std::memcmp(Ega.Palette, StandardEgaPalette, 16)) << "HAVET brings its own palette";
  EXPECT_EQ(ReadAll("HAVET.SCR")[0] & 0x80, 0x80) << "compressed layout";
  PictureIndices havet = PageIndices(0);
  ASSERT_EQ(ReadPcx("MOSAIK"), PcxLoaded);
  PictureIndices mosaik = PageIndices(0);
  EXPECT_EQ(std::set<uint8_t>(mosaik.begin(), mosaik.end()).size(), 16u);
  const int grids[4][2] = {{8, 5}, {10, 7}, {20, 14}, {32, 25}};
  for (const auto& g : grids) {
    EXPECT_EQ(DistinctPieces(mosaik, g[0], g[1]), static_cast<size_t>(g[0] * g[1]));
    EXPECT_EQ(DistinctPieces(havet, g[0], g[1]), static_cast<size_t>(g[0] * g[1]));
  }
}

TEST(BundledPictures, ToolRedrawsTheCommittedFiles) {
  fs::path tool = fs::path(MIRAKO_BINARY_DIR) / "tools/make-pictures" /
                  (std::string("mirako-make-pictures") + (OnWindows ? ".exe" : ""));
  if (!fs::exists(tool)) GTEST_SKIP() << "mirako-make-pictures is not built";
  // Absolute before the move to the temporary folder, which may be on another drive.
  tool = fs::absolute(tool).make_preferred();
  const fs::path committed = fs::absolute(kPictures);
  PictureDir dir;
  ASSERT_EQ(std::system(("\"" + tool.string() + "\" .").c_str()), 0);
  for (const char* name : {"MOSAIK.PCX", "HAVET.SCR"}) {
    EXPECT_TRUE(ReadAll(name) == ReadAll(committed / name))
        << name << " differs from the committed file";
  }
}

// Over the bundled pictures the game stays readable: the menus' black and white at 7:1 or more,
// the cursor frame (14) in a colour none of the picture's large areas has, the pointer's outline
// (8) against its fill (14). The converted SCR photos order their palettes darkest first. On
// every cell of every level at most this share of the frame falls on its own colour: MOSAIK
// keeps yellow to small dots; a photo gives up a colour for its frame only where that costs
// little of the picture. (HAVET's brown hull frame meets its red sail, and a PCX photo shows the
// standard yellow frame whatever it holds.)
TEST(BundledPictures, KeepTheGameReadable) {
  struct Case {
    const char* Name;
    double HiddenFrame;  // at most, on any cell; 1 where it is not checked
  };
  const Case cases[] = {{"MOSAIK.PCX", 0.25}, {"ASTRONAU.PCX", 1},  {"ROCKET.PCX", 1},
                        {"BRIDGE.PCX", 1},    {"HAVET.SCR", 1},     {"CHELSEA.SCR", 0.75},
                        {"COFFEE.SCR", 0.75}, {"CITRUS.SCR", 0.75}, {"HONEYBEE.SCR", 0.75}};
  PictureDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::copy_file(kPictures / c.Name, c.Name);
    std::string stem = fs::path(c.Name).stem().string();
    bool scr = fs::path(c.Name).extension() == ".SCR";
    EgaReset();
    FilesReset();
    if (scr)
      ASSERT_EQ(ReadScr(stem, 0), ScrLoaded);
    else
      ASSERT_EQ(ReadPcx(stem), PcxLoaded);
    GameColours g = MeasureGameColours(PageIndices(0), Ega.Palette);
    if (scr && stem != "HAVET") {
      EXPECT_TRUE(g.DarkestFirst);
    }
    EXPECT_GE(g.MenuContrast, 7.0);
    EXPECT_LE(g.FrameShare, 0.1);
    EXPECT_GE(g.FrameDistance, 1.0 / 3);
    EXPECT_GE(g.PointerContrast, 3.0);
    const int grids[4][2] = {{8, 5}, {10, 7}, {20, 14}, {32, 25}};
    for (const auto& grid : grids) {
      EXPECT_LE(WorstHiddenFrame(PageIndices(0), Ega.Palette, grid[0], grid[1]), c.HiddenFrame)
          << grid[0] * grid[1] << " pieces";
    }
  }
}
