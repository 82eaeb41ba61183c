// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The window program as a player meets it, under an X server without a GPU (Xvfb):
// - BM_WindowExecToFirstFrame: the whole process, from exec to its first non-black frame on the
//   screen (read back from the X server every 0.5 ms), with its resident memory and threads
//   then; beside BM_ScriptRunnerStartupToTitle, the start-up in-process under the script runner.
// - BM_WindowPageToHostPixels: the game itself in a window, played through the title, the menus,
//   a picture and a level and some moves; the median over its presented frames of the time from
//   the page to the host's pixels (converted into the window's texture and handed back), the
//   page converted straight into the texture (direct:1) and through a buffer and copies
//   (direct:0); beside it the median time to draw the frame into the window and present it.
// MIRAKO_BENCH_WINDOW_PROGRAM names another program to start (to compare two builds).
#if defined(MIRAKO_HAVE_WINDOW_BENCH)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frame/frame.hpp"
#include "hosts/sdl/sdl_host.hpp"
#include "platform/host.hpp"
#include "platform/program.hpp"
#include "support/xvfb.hpp"

namespace {

namespace fs = std::filesystem;

// A folder of the bundled pictures outside the checkout, removed at the end.
class PictureFolder {
 public:
  PictureFolder() {
    path_ = fs::temp_directory_path() / ("mirako-bench-" + std::to_string(::getpid()));
    fs::create_directories(path_);
    for (const auto& e : fs::directory_iterator(MIRAKO_BUNDLED_PICTURES)) {
      std::string ext = e.path().extension().string();
      if (ext == ".PCX" || ext == ".SCR") fs::copy_file(e.path(), path_ / e.path().filename());
    }
  }
  ~PictureFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

long StatusField(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string k;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  }
  return -1;
}

// Whether the screen's centre (inside the centred window) shows anything but black.
bool CentreLit(Display* d) {
  Window root = DefaultRootWindow(d);
  int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
  XImage* img = XGetImage(d, root, w / 2 - 8, h / 2 - 8, 16, 16, AllPlanes, ZPixmap);
  if (!img) return false;
  bool lit = false;
  for (int y = 0; y < 16 && !lit; ++y)
    for (int x = 0; x < 16 && !lit; ++x) lit = (XGetPixel(img, x, y) & 0xFFFFFF) != 0;
  XDestroyImage(img);
  return lit;
}

// A connection to the server, given a second to accept one.
Display* Connect(const Xvfb& server) {
  Display* d = nullptr;
  for (int i = 0; i < 100 && !(d = XOpenDisplay(server.Display().c_str())); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return d;
}

void BM_WindowExecToFirstFrame(benchmark::State& state) {
  const char* other = std::getenv("MIRAKO_BENCH_WINDOW_PROGRAM");
  const std::string program = other && *other ? other : MIRAKO_WINDOW_PROGRAM;
  Xvfb server(true);
  if (server.Display().empty()) return state.SkipWithError("Xvfb did not start");
  Display* d = Connect(server);
  if (!d) return state.SkipWithError("cannot reach Xvfb");
  PictureFolder folder;
  double rss_mb = 0, threads = 0;
  std::vector<double> ms;
  for (auto _ : state) {
    while (CentreLit(d)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(folder.Path().c_str()) != 0) ::_exit(127);
      ::setenv("DISPLAY", server.Display().c_str(), 1);
      ::unsetenv("SDL_VIDEODRIVER");
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      ::freopen("/dev/null", "w", stdout);
      ::freopen("/dev/null", "w", stderr);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    bool lit = false;
    while (!(lit = CentreLit(d))) {
      if (::waitpid(pid, nullptr, WNOHANG) == pid) break;
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) break;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    auto end = std::chrono::steady_clock::now();
    rss_mb += static_cast<double>(StatusField(pid, "VmRSS:")) / 1024.0;
    threads += static_cast<double>(StatusField(pid, "Threads:"));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    if (!lit) {
      state.SkipWithError("no frame from the window program");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  XCloseDisplay(d);
  if (!ms.empty()) {
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
  }
  state.counters["RSS_MB"] = benchmark::Counter(rss_mb, benchmark::Counter::kAvgIterations);
  state.counters["threads"] = benchmark::Counter(threads, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowExecToFirstFrame)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

SDL_Event Key(SDL_Keycode sym, SDL_Scancode sc) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = sc;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}

void BM_WindowPageToHostPixels(benchmark::State& state) {
  Xvfb server;
  Display* d = server.Display().empty() ? nullptr : Connect(server);
  if (!d) return state.SkipWithError("Xvfb did not start");
  XCloseDisplay(d);
  ::setenv("DISPLAY", server.Display().c_str(), 1);
  ::unsetenv("SDL_VIDEODRIVER");
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  PictureFolder folder;
  fs::path before = fs::current_path();
  fs::current_path(folder.Path());
  std::vector<double> all, presents;
  for (auto _ : state) {
    std::vector<double> times;
    ResetAllState();
    {
      SdlHost host;
      host.ConvertTimesUs = &times;
      host.PresentTimesUs = &presents;
      // 0: the page through a buffer and two copies, as the window took it before.
      host.DirectFrames = state.range(0) == 1;
      host.KeepFrames = state.range(0) == 0;
      // Title, picture 1, level 2 (70 pieces), then the frame around the board and two swaps.
      std::deque<SDL_Event> steps = {Key(SDLK_RETURN, SDL_SCANCODE_RETURN),
                                     Key(SDLK_F2, SDL_SCANCODE_F2),
                                     Key(SDLK_RETURN, SDL_SCANCODE_RETURN),
                                     Key(SDLK_F3, SDL_SCANCODE_F3),
                                     Text("2"),
                                     Key(SDLK_RETURN, SDL_SCANCODE_RETURN)};
      for (int i = 0; i < 20; ++i) {
        steps.push_back(Key(SDLK_RIGHT, SDL_SCANCODE_RIGHT));
        steps.push_back(Key(SDLK_DOWN, SDL_SCANCODE_DOWN));
        if (i % 5 == 0) steps.push_back(Key(SDLK_RETURN, SDL_SCANCODE_RETURN));
      }
      host.OnIdle = [&] {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_Event e{};
        e.type = SDL_QUIT;
        if (!steps.empty()) {
          e = steps.front();
          steps.pop_front();
        }
        SDL_PushEvent(&e);
      };
      SetHost(&host);
      try {
        RunMirako();
      } catch (const ProgramHalt&) {
      }
      SetHost(nullptr);
    }
    if (times.size() < 20) {
      state.SkipWithError("too few frames presented");
      break;
    }
    std::sort(times.begin(), times.end());
    state.SetIterationTime(times[times.size() / 2] / 1e6);
    all.insert(all.end(), times.begin(), times.end());
  }
  fs::current_path(before);
  std::sort(all.begin(), all.end());
  if (!all.empty()) {
    state.counters["frames"] = static_cast<double>(all.size());
    state.counters["p90_us"] = all[all.size() * 9 / 10];
  }
  if (!presents.empty()) {
    std::sort(presents.begin(), presents.end());
    state.counters["present_us"] = presents[presents.size() / 2];  // the median
  }
}
BENCHMARK(BM_WindowPageToHostPixels)
    ->ArgName("direct")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
