// The directory scan of the picture menu: a folder of 8.3 names against one of long camera
// names that all need aliases, and the open of a picture by its alias.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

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
    ->Args({3000, 0})
    ->Args({3000, 1})
    ->Unit(benchmark::kMillisecond);

// Opening by the listed name: a plain name is found at once, an alias needs the folder's names.
void BM_ResolveDosName(benchmark::State& state) {
  Folder folder(static_cast<int>(state.range(0)), state.range(1) != 0);
  const std::string name = state.range(1) ? "IMG_20~9.PCX" : "P000009.PCX";
  for (auto _ : state) benchmark::DoNotOptimize(ResolveDosName(name));
  state.SetLabel(state.range(1) ? "alias" : "8.3 name");
}
BENCHMARK(BM_ResolveDosName)->Args({300, 0})->Args({300, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
