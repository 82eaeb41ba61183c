// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// An X server without a GPU (Xvfb) on a free display, for the window's tests and benchmarks.
// Header only and free of the test framework, so the benchmarks can use it too.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class Xvfb {
 public:
  // black: the root window black, so a window's first non-black pixel can be told.
  explicit Xvfb(bool black = false) {
    // -noreset: the server would start afresh whenever its last client goes, refusing clients
    // meanwhile; the tests and benchmarks connect and leave again and again.
    // Display numbers well above the ones desktops and other tools take first: a low number may
    // belong to a server this process cannot reach. One in use makes the server end at once.
    for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
      int number = 100 + static_cast<int>((::getpid() * 7 + attempt * 131) % 800);
      Start(number, black);
    }
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  // Empty when no server could be started.
  const std::string& Display() const { return display_; }

 private:
  void Start(int number, bool black) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      std::string display = ":" + std::to_string(number), fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
               "1280x1024x24", "-nolisten", "tcp", "-noreset", black ? "-br" : "-wr",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Written once it is ready, then its end is closed: read to the end, as the server fails
    // when its write finds the pipe closed.
    char buf[32] = {};
    ssize_t n = 0;
    while (pid > 0 && n < static_cast<ssize_t>(sizeof buf - 1)) {
      ssize_t got = ::read(fds[0], buf + n, sizeof buf - 1 - static_cast<size_t>(n));
      if (got <= 0) break;
      n += got;
    }
    ::close(fds[0]);
    if (n > 0) {
      pid_ = pid;
      display_ = ":" + std::string(buf, static_cast<size_t>(n) - (buf[n - 1] == '\n'));
    } else if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }

  pid_t pid_ = -1;
  std::string display_;
};
