// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// mirako: the game in a window. It takes no arguments and reads no configuration.
#include <cstdio>
#include <exception>

#include "frame/frame.hpp"
#include "platform/host_sdl/sdl_host.hpp"
#include "platform/program.hpp"

int main(int, char**) {
  int code = 0;
  {
    SdlHost sdl;
    SetHost(&sdl);
    try {
      RunMirako();
    } catch (const ProgramHalt& h) {
      code = h.code;
    }
    SetHost(nullptr);
  }
  // The game ends at once in a folder without pictures: say where they are to be had.
  if (NoPictureFound())
    std::fprintf(stderr, "%s\n", NoPicturesHint(MIRAKO_PICTURES_DIR, MIRAKO_PLAY_DIR).c_str());
  return code;
}
