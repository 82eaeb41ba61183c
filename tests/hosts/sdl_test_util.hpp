// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Helpers of the window backend's tests: SDL's dummy drivers, and input events as SDL delivers
// them.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "support/support.hpp"

inline void UseDummyDrivers() {
  SetEnv("SDL_VIDEODRIVER", "dummy");
  SetEnv("SDL_AUDIODRIVER", "dummy");
}

inline SDL_Event KeyDown(SDL_Keycode sym, SDL_Scancode sc, uint16_t mod = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = sc;
  e.key.keysym.mod = mod;
  return e;
}

inline SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}
