// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The play loop.
#pragma once
#include <cstdint>

struct PlayState {
  uint8_t SelectCount;
  int16_t FirstCol, FirstRow;
  uint8_t LastKey;
  // Where the loop last put the mouse after a key, as the driver's range lets it stand. While the
  // mouse still reads there, the cursor stays where the keys put it: at the 800-piece level the
  // bottom row lies below the range, and a pointer held at its edge must not pull the cursor back.
  bool Parked;
  int16_t ParkedX, ParkedY;
};
extern PlayState Play;

[[noreturn]] void PlayLoop();
// The play loop with the selection as it stands (a board rebuilt as it was, with its mark).
[[noreturn]] void ResumePlayLoop();
// The mouse put at the cursor cell's top-left pixel, as after every key.
void ParkPointerAtCursor();
void CheckSolved();
void ResetPlayState();
