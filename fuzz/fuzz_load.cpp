// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The whole load of a saved puzzle on arbitrary MIRAKO.SAV bytes (up to past the size limit):
// the parse, then the picture it names, the cutting and the board drawn from it, any grid the
// parse lets through. Odd-sized inputs find a game in play, of a level picked by the size.
// Besides the sanitizers' checks: the load succeeds exactly when the parse does (for the picture
// that exists), a refused file leaves the game in play as it was, and a built board shows in
// every cell the piece its slot names, page 0 still the whole picture.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.hpp"
#include "fuzz_support.hpp"
#include "hosts/script/script_host.hpp"
#include "menus/menubar.hpp"
#include "pictures/picture.hpp"
#include "pictures/picture_files.hpp"
#include "platform/ega.hpp"
#include "platform/graphics.hpp"
#include "puzzle/board.hpp"
#include "puzzle/cutting.hpp"
#include "savefile/savefile.hpp"

namespace {
// The harness's checks, named by their line when one fails.
void Check(bool ok, int line) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_load.cpp:%d: check failed\n", line);
    std::abort();
  }
}
#define Require(ok) Check((ok), __LINE__)

// A picture whose every 1 x 1 cell differs from its neighbours: colour by position, mixed.
const std::vector<uint8_t>& PictureIndices() {
  static const std::vector<uint8_t> indices = [] {
    std::vector<uint8_t> v(EgaWidth * EgaHeight);
    uint32_t s = 12345;
    for (uint8_t& c : v) {
      s = s * 1103515245u + 12345u;
      c = static_cast<uint8_t>(s >> 28);
    }
    return v;
  }();
  return indices;
}

void WritePictures() {
  static PlanarPicture picture;
  PlanarFromIndices(PictureIndices().data(), picture);
  for (auto [name, bytes] :
       {std::pair{"BILD.PCX", EncodePcx(picture)}, std::pair{"BILD.SCR", EncodeScrRaw(picture)}}) {
    FILE* f = std::fopen(name, "wb");
    Require(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    std::fclose(f);
  }
}

void StartGraphics() {
  RegisterBGIdriver(EgaVgaDriverProc);
  RegisterBGIfont(TriplexFontProc);
  RegisterBGIfont(SmallFontProc);
  InitScreen();
}

// The harness's own reads and checks stay out of the coverage instrumentation: they are not code
// under test, and they would slow every run down several times.
#define NOT_TESTED __attribute__((no_sanitize("coverage")))

NOT_TESTED inline uint8_t Pixel(int page, int x, int y) {
  uint32_t at = EgaPageOffset[page] + static_cast<uint32_t>(y) * EgaBytesPerLine + x / 8;
  int bit = 7 - (x & 7);
  uint8_t c = 0;
  for (int p = 0; p < 4; ++p) c |= static_cast<uint8_t>(((Ega.Planes[p][at] >> bit) & 1) << p);
  return c;
}

NOT_TESTED bool PageShowsPicture(int page) {
  const std::vector<uint8_t>& p = PictureIndices();
  for (int y = 0; y < EgaHeight; ++y)
    for (int x = 0; x < EgaWidth; ++x)
      if (Pixel(page, x, y) != p[static_cast<size_t>(y) * EgaWidth + x]) return false;
  return true;
}

// Every cell but the cursor's (its frame is drawn over it) shows its slot's piece.
NOT_TESTED bool BoardShowsItsNumbers() {
  const std::vector<uint8_t>& p = PictureIndices();
  int w = Game.CellWidth, h = Game.CellHeight;
  for (int row = 0; row < Game.GridRows; ++row) {
    for (int col = 0; col < Game.GridCols; ++col) {
      if (col == Game.CursorCol && row == Game.CursorRow) continue;
      int n = Game.Board[SlotOf(static_cast<int16_t>(col), static_cast<int16_t>(row))].Number;
      int hc = (n - 1) % Game.GridCols, hr = (n - 1) / Game.GridCols;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (Pixel(1, col * w + x, row * h + y) !=
              p[static_cast<size_t>(hr * h + y) * EgaWidth + hc * w + x])
            return false;
    }
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile file("MIRAKO.SAV", data, size);
  static bool written = false;
  if (!written) WritePictures();
  written = true;

  static SavedPuzzle parsed;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bool usable = size <= MaxSaveFileBytes && ParseSavedPuzzle(bytes, parsed) == SaveFault::None;
  bool exists = usable && parsed.PictureName == "BILD";
  bool inPlay = size & 1;

  std::vector<int16_t> before;
  bool ok = false;
  ScriptOptions options;
  options.NoMouse = true;
  // Each message box takes one ENTER: the loader's and the picture's.
  ScriptResult r = RunScriptEntry(
      [&] {
        StartGraphics();
        if (inPlay) {
          Picture.PictureName = "BILD";
          Picture.PictureKind = "PCX";
          LoadCurrentPicture();
          DrawMenuBar();  // as the picture menu leaves it: the new game takes it off again
          Game.PictureLoaded = true;
          Game.GridCols = Levels[(size >> 1) & 3].Cols;
          Game.GridRows = Levels[(size >> 1) & 3].Rows;
          NewGame();
          for (int s = 1; s <= Game.PieceCount; ++s) before.push_back(Game.Board[s].Number);
        }
        LoadPuzzle();
        ok = !Game.LoadFailed;
        if (ok) {
          Require(Game.PuzzleReady && Game.GameLoaded && !Game.BoardEmpty);
          Require(Game.PieceCount == Game.GridCols * Game.GridRows);
          for (int s = 1; s <= Game.PieceCount; ++s) {
            Require(Game.Board[s].Image != nullptr);
            Require(Game.Board[s].Number == parsed.Numbers[s]);
          }
          Require(PageShowsPicture(0));
          Require(BoardShowsItsNumbers());
        } else if (inPlay && !usable) {
          // Refused before anything was touched: the same board, still on screen.
          Require(static_cast<size_t>(Game.PieceCount) == before.size());
          for (int s = 1; s <= Game.PieceCount; ++s) Require(Game.Board[s].Number == before[s - 1]);
          Require(BoardShowsItsNumbers());
        }
      },
      "key ENTER\nkey ENTER\n", options);
  Require(r.ExitStatus == 0);
  if (exists) Require(ok);
  if (!usable) Require(!ok);
  return 0;
}
