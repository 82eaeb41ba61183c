// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Start-up to the visible title as the headless script runner sees it: the whole start-up
// sequence run in-process (no process start, no window, no SDL), up to its first idle point (the
// title wait, its page presented). Beside it the same run on to the menu bar after ENTER, and the
// runner's bare cost: state reset and an entry that idles at once. What a player waits for, the
// window program from exec to its first frame, is a whole-process measurement of its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "hosts/script/script_host.hpp"
#include "platform/keyboard.hpp"

namespace {

void BM_ScriptRunnerStartupToTitle(benchmark::State& state) {
  for (auto _ : state) {
    ScriptResult r = RunScript("", {});
    if (r.ExitStatus != 3 || r.IdlePoints != 1) state.SkipWithError("did not stop at the title");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ScriptRunnerStartupToTitle)->Unit(benchmark::kMillisecond);

void BM_ScriptRunnerStartupToMenuBar(benchmark::State& state) {
  for (auto _ : state) {
    ScriptResult r = RunScript("key ENTER\n", {});
    if (r.ExitStatus != 3) state.SkipWithError("did not reach the menus");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ScriptRunnerStartupToMenuBar)->Unit(benchmark::kMillisecond);

void BM_RunnerResetAndIdle(benchmark::State& state) {
  for (auto _ : state) {
    ScriptResult r = RunScriptEntry([] { ReadKey(); }, "", {});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RunnerResetAndIdle)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// What a script's snap costs (tests take many): the title, then snaps of it, written into a
// folder of the benchmark's own.
void BM_SnapTitle(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "mirako-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::string script;
  for (int i = 0; i < 10; ++i) script += "snap " + dir + "/snap.png\n";
  for (auto _ : state) {
    ScriptResult r = RunScript(script, {});
    if (r.Snaps.size() != 10) state.SkipWithError("snaps missing");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SnapTitle)->Unit(benchmark::kMillisecond);
}  // namespace
