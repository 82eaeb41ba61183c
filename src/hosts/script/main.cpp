// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// mirako-script [--no-mouse] [--no-display] [--clock HH:MM:SS] [--tones FILE] SCRIPT
// mirako-script --help | --version
// Runs the game in the current directory with no window; keyboard, mouse and clock come from
// SCRIPT. Exit status: 0 the program ended, 3 the script ran out, 2 bad script or option,
// 4 the program did not become idle, 1 any other failure.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "hosts/script/script_host.hpp"
#include "platform/arguments.hpp"
#include "platform/shown_name.hpp"

namespace {
using Clock = std::chrono::steady_clock;

std::atomic<int64_t> g_last_idle_ms{0};

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
      .count();
}

void NoteIdle() { g_last_idle_ms.store(NowMs()); }

// A program that loops without ever polling cannot be caught by counting polls: a wall-clock
// bound between idle points catches it.
class Watchdog {
 public:
  explicit Watchdog(int64_t limit_ms) : limit_ms_(limit_ms), thread_([this] { Run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(200));
      if (!stop_ && NowMs() - g_last_idle_ms.load() > limit_ms_) {
        std::fflush(stdout);
        std::fprintf(stderr, "mirako-script: the program did not become idle within %lld s\n",
                     static_cast<long long>(limit_ms_ / 1000));
        _exit(4);
      }
    }
  }

  int64_t limit_ms_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// A path as a message shows it: its end, when it is long, so that the message stays one short
// line, with its control characters and bytes that are not UTF-8 escaped.
std::string Shown(const std::string& path) {
  constexpr size_t Most = 60;
  return ShownName(path.size() <= Most ? path : "..." + path.substr(path.size() - Most));
}

constexpr const char* UsageLine =
    "usage: mirako-script [--no-mouse] [--no-display] [--clock HH:MM:SS] [--tones FILE] SCRIPT\n";

int Usage(const char* why) {
  std::fprintf(stderr, "mirako-script: %s\n%s", why, UsageLine);
  return 2;
}

int Help() {
  std::printf(
      "%s"
      "Runs MIRAKO in the current folder with no window: keys, clicks, waits and snapshots\n"
      "come from SCRIPT, the clock is virtual.\n"
      "  --no-mouse        run as without a mouse driver\n"
      "  --no-display      run as on a PC with no EGA or VGA adapter\n"
      "  --clock HH:MM:SS  the time of day the game sees at start (12:00:00 by default)\n"
      "  --tones FILE      write each speaker tone (virtual ms, Hz) to FILE\n"
      "Exit status: 0 the program ended, 3 the script ran out, 2 a bad script or option,\n"
      "4 the program did not become idle, 1 any other failure.\n",
      UsageLine);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  ScriptOptions options;
  options.EchoOutput = true;
  std::string script_path;
  const std::vector<std::string> args = ProgramArguments(argc, argv);
  const size_t count = args.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      return Help();
    } else if (a == "--version") {
      std::printf("mirako-script %s\n", MIRAKO_VERSION);
      return 0;
    } else if (a == "--no-mouse") {
      options.NoMouse = true;
    } else if (a == "--no-display") {
      options.NoDisplay = true;
    } else if (a == "--clock" || a == "--tones") {
      if (i + 1 >= count) return Usage((a + " needs a value").c_str());
      (a == "--clock" ? options.Clock : options.TonesFile) = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage(("unknown option " + a).c_str());
    } else if (script_path.empty()) {
      script_path = a;
    } else {
      return Usage("only one SCRIPT");
    }
  }
  if (script_path.empty()) return Usage("no SCRIPT");
  std::string text, why;
  if (!ReadScript(script_path, text, why)) {
    std::fprintf(stderr, "mirako-script: %s: %s\n", Shown(script_path).c_str(), why.c_str());
    return 2;
  }

  int64_t limit_s = 60;
  if (const char* env = std::getenv("MIRAKO_SCRIPT_WATCHDOG")) limit_s = std::atoll(env);
  if (limit_s <= 0) limit_s = 60;

  ScriptResult r;
  {
    NoteIdle();
    SetScriptIdleHook(NoteIdle);
    Watchdog watchdog(limit_s * 1000);
    r = RunScript(text, options);
    SetScriptIdleHook(nullptr);
  }
  std::fflush(stdout);
  if (r.ExitStatus != 0 && r.ExitStatus != 3 && !r.Error.empty()) {
    std::string where = r.Error.rfind("line ", 0) == 0 ? Shown(script_path) + ": " : "";
    std::fprintf(stderr, "mirako-script: %s%s\n", where.c_str(), r.Error.c_str());
  }
  return r.ExitStatus;
}
