// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The handler is set in Xlib (the library SDL's X driver uses, looked up where it is, so nothing
// here needs X) before SDL starts: SDL's own handler passes every error on to the one it found.
#include <dlfcn.h>

#include <atomic>

#include "hosts/sdl/display_errors.hpp"

namespace {
using ErrorHandler = int (*)(void* display, void* error);
std::atomic<bool> g_closing{false};
ErrorHandler g_xlib_handler = nullptr;  // Xlib's: prints the error and exits with status 1

int OnDisplayError(void* display, void* error) {
  if (g_closing.load() || !g_xlib_handler) return 0;
  return g_xlib_handler(display, error);
}
}  // namespace

void WatchDisplayErrors() {
  // A display closed before was closed whole: what it had to say was said before it closed.
  g_closing = false;
  static bool watching = false;
  if (watching) return;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
  if (!x11) return;  // no X library: no X display either
  using SetHandler = ErrorHandler (*)(ErrorHandler);
  auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
  if (!set) return;
  // The library stays loaded: SDL's X driver uses this same one.
  watching = true;
  g_xlib_handler = set(OnDisplayError);
}

void DisplayClosing() { g_closing = true; }
