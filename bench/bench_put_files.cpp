// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Files given to the game at once: 20 against 2,000 PCX files, per file. The folder is read once,
// so the time per file must not grow with their number. With TMPDIR on a tmpfs the figures are the
// program's own; on a disk each file's flush and the file system's own cost of a growing folder
// come on top.
#ifdef MIRAKO_HAVE_WINDOW_BENCH
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/sdl/put_files.hpp"

namespace {
namespace fs = std::filesystem;

void BM_PutFiles(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const fs::path old = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "mirako-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) std::abort();
  const fs::path dir = tmpl;
  fs::create_directories(dir / "in" / "play");
  std::string picture(2000, '\x01');
  picture[0] = 10;  // a PCX's maker byte: the copy takes the file as it is
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "P%05d.pcx", i);
    std::FILE* f = std::fopen((dir / "in" / name).c_str(), "wb");
    std::fwrite(picture.data(), 1, picture.size(), f);
    std::fclose(f);
    files.push_back((dir / "in" / name).string());
  }
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir / "play");
    fs::create_directories(dir / "play");
    fs::current_path(dir / "play");
    state.ResumeTiming();
    benchmark::DoNotOptimize(PutFilesInPlayFolder(files, nullptr));
  }
  fs::current_path(old);
  fs::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PutFiles)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);
}  // namespace
#endif
