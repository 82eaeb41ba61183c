// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The directory scan of the picture menu: a folder of 8.3 names against one of long camera
// names that all need aliases, against reading the names alone; and the open of the pictures
// listed.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "menus/picturemenu.hpp"
#include "platform/files.hpp"

namespace {

// A folder of count empty files made current for the benchmark's life.
class Folder {
 public:
  Folder(int count, bool longNames) {
    old_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "mirako-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
    std::filesystem::current_path(path_);
    for (int i = 0; i < count; ++i) {
      char name[64];
      if (longNames)
        std::snprintf(name, sizeof name, "IMG_20240101_%06d.pcx", i);
      else
        std::snprintf(name, sizeof name, "P%06d.PCX", i);
      if (FILE* f = std::fopen(name, "wb")) std::fclose(f);
    }
  }
  ~Folder() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(path_);
  }

 private:
  std::filesystem::path old_, path_;
};

void BM_ScanPictures(benchmark::State& state) {
  Folder folder(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    ScanPictures();
    benchmark::DoNotOptimize(PictureList.PictureCount);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel(state.range(1) ? "long names, aliased" : "8.3 names");
}
BENCHMARK(BM_ScanPictures)
    ->Args({300, 0})
    ->Args({300, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// The floor any listing pays: the names of the folder read and nothing more.
void BM_ReadNamesOnly(benchmark::State& state) {
  Folder folder(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) n += e.path().native().size();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel("std::filesystem::directory_iterator");
}
BENCHMARK(BM_ReadNamesOnly)->Args({10000, 1})->Unit(benchmark::kMillisecond);

// Opening each picture the menu lists, right after the scan, as a choice in the menu does: the
// names resolve against the scan's read, so the folder is not read again (folder_reads stays 0).
void BM_OpenListedPictures(benchmark::State& state) {
  Folder folder(static_cast<int>(state.range(0)), state.range(1) != 0);
  ScanPictures();
  std::vector<std::string> names;
  for (int k = 1; k <= PictureList.PictureCount; ++k)
    names.push_back(PictureList.PictureNames[k] + "." + PictureList.PictureExts[k]);
  size_t reads = FolderReads();
  for (auto _ : state) {
    for (const std::string& n : names) {
      ByteFile f;
      if (!ByteFileOpen(f, n)) state.SkipWithError("a listed picture did not open");
      ByteFileClose(f);
    }
  }
  state.counters["folder_reads"] = static_cast<double>(FolderReads() - reads);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
  state.SetLabel(state.range(1) ? "aliases" : "8.3 names");
}
BENCHMARK(BM_OpenListedPictures)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
