// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Standard error shut off around a call into a library that writes its own lines there: ALSA's
// configuration reader prints a dozen lines on a machine without a sound card.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "hosts/sdl/sdl_host.hpp"

int MuteStderr() {
  std::fflush(stderr);
  int saved = dup(2);
  if (saved < 0) return -1;
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) {
    close(saved);
    return -1;
  }
  dup2(null, 2);
  close(null);
  return saved;
}

void RestoreStderr(int saved) {
  if (saved < 0) return;
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
}
