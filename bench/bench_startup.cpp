// Start-up to the visible title: the whole start-up sequence in-process under the script runner,
// up to its first idle point (the title wait, its page presented). Beside it the same run on to
// the menu bar after ENTER, and the runner's bare cost: state reset and an entry that idles at
// once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/host_script/script_host.hpp"
#include "platform/keyboard.hpp"

namespace {

void BM_StartupToTitle(benchmark::State& state) {
  for (auto _ : state) {
    ScriptResult r = RunScript("", {});
    if (r.ExitStatus != 3 || r.IdlePoints != 1) state.SkipWithError("did not stop at the title");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_StartupToTitle)->Unit(benchmark::kMillisecond);

void BM_StartupToMenuBar(benchmark::State& state) {
  for (auto _ : state) {
    ScriptResult r = RunScript("key ENTER\n", {});
    if (r.ExitStatus != 3) state.SkipWithError("did not reach the menus");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_StartupToMenuBar)->Unit(benchmark::kMillisecond);

void BM_RunnerResetAndIdle(benchmark::State& state) {
  for (auto _ : state) {
    ScriptResult r = RunScriptEntry([] { ReadKey(); }, "", {});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RunnerResetAndIdle)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// What a script's snap costs (tests take many): the title, then snaps of it.
void BM_SnapTitle(benchmark::State& state) {
  std::string script;
  for (int i = 0; i < 10; ++i) script += "snap bench-snap.png\n";
  for (auto _ : state) {
    ScriptResult r = RunScript(script, {});
    if (r.Snaps.size() != 10) state.SkipWithError("snaps missing");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10);
  std::remove("bench-snap.png");
}
BENCHMARK(BM_SnapTitle)->Unit(benchmark::kMillisecond);
}  // namespace
