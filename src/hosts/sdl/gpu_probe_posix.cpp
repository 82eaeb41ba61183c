// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The GPU probe on POSIX systems. A machine with a GPU driver has a DRM render node; without one
// (a server, a container, a virtual machine without 3D) an OpenGL renderer would draw on the CPU.
#include <filesystem>
#include <string>
#include <system_error>

#include "hosts/sdl/sdl_host.hpp"

bool HostHasGpu() {
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}
