// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Converting a full 640 x 350 page of display memory to 32-bit host pixels, three ways side by
// side: one pixel at a time through the four planes' bits; the plane-byte table with a table of
// pixel pairs; the conversion the host uses (the same table, then sixteen pixels' colours at once
// by byte shuffles); and a plain copy of the 896,000 output bytes as the floor. Beside them the
// conversion of only the changed lines against a kept frame: nothing changed (the comparison
// alone), and 25 lines changed (a piece's height at 280 pieces).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/ega.hpp"

namespace {

void FillPage() {
  EgaReset();
  uint32_t seed = 1;
  for (int p = 0; p < EgaPlaneCount; ++p)
    for (uint32_t i = 0; i < EgaPageBytes; ++i) {
      seed = seed * 1103515245u + 12345u;
      Ega.Planes[p][i] = static_cast<uint8_t>(seed >> 16);
    }
}

void BM_RenderPageBitLoop(benchmark::State& state) {
  FillPage();
  std::vector<uint32_t> out(EgaWidth * EgaHeight);
  for (auto _ : state) {
    EgaRenderPageBitLoop(0, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 4));
}
BENCHMARK(BM_RenderPageBitLoop)->Unit(benchmark::kMicrosecond);

void BM_RenderPagePairTable(benchmark::State& state) {
  FillPage();
  std::vector<uint32_t> out(EgaWidth * EgaHeight);
  for (auto _ : state) {
    EgaRenderPagePairs(0, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 4));
}
BENCHMARK(BM_RenderPagePairTable)->Unit(benchmark::kMicrosecond);

void BM_RenderPageTable(benchmark::State& state) {
  FillPage();
  std::vector<uint32_t> out(EgaWidth * EgaHeight);
  for (auto _ : state) {
    EgaRenderPage(0, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 4));
}
BENCHMARK(BM_RenderPageTable)->Unit(benchmark::kMicrosecond);

void BM_RenderPageMemcpyFloor(benchmark::State& state) {
  std::vector<uint32_t> in(EgaWidth * EgaHeight, 0xFF0000AAu), out(EgaWidth * EgaHeight);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), out.size() * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 4));
}
BENCHMARK(BM_RenderPageMemcpyFloor)->Unit(benchmark::kMicrosecond);

void BM_RenderChangedLines(benchmark::State& state) {
  FillPage();
  EgaFrame frame;
  EgaRenderChanged(frame, 0);
  const int lines = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int y = 100; y < 100 + lines; ++y) Ega.Planes[0][y * EgaBytesPerLine + 7] ^= 0x10;
    EgaLineSpan span = EgaRenderChanged(frame, 0);
    benchmark::DoNotOptimize(span);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderChangedLines)->ArgName("lines")->Arg(0)->Arg(25)->Unit(benchmark::kMicrosecond);

}  // namespace
