// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// NewGame at the 800-piece level: cut page 0 into blocks, shuffle them, draw the board.
#include <benchmark/benchmark.h>

#include "frame/frame.hpp"
#include "platform/graphics.hpp"
#include "puzzle/board.hpp"
#include "puzzle/cutting.hpp"

namespace {

void PaintMosaic() {
  SetActivePage(0);
  for (int y = 0; y < 350; y += 7) {
    for (int x = 0; x < 640; x += 10) {
      SetFillStyle(SolidFill, static_cast<uint16_t>((x / 10 * 7 + y / 7 * 3) % 16));
      Bar(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + 9),
          static_cast<int16_t>(y + 6));
    }
  }
}

// NewGame at a level (its columns and rows as arguments): 800 pieces, and 40 for scale.
void BM_NewGame(benchmark::State& state) {
  ResetAllState();
  RegisterBGIdriver(EgaVgaDriverProc);
  int16_t driver = EGA, mode = EGAHi;
  InitGraph(driver, mode, "");
  PaintMosaic();
  for (auto _ : state) {
    Game.GridCols = static_cast<int16_t>(state.range(0));
    Game.GridRows = static_cast<int16_t>(state.range(1));
    NewGame();
    benchmark::DoNotOptimize(Game.Board[1].Image);
  }
  ResetAllState();
}
BENCHMARK(BM_NewGame)->Args({32, 25})->Args({8, 5})->Unit(benchmark::kMillisecond);

}  // namespace
