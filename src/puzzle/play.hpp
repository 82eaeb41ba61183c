// The play loop.
#pragma once
#include <cstdint>

struct PlayState {
  uint8_t SelectCount;
  int16_t FirstCol, FirstRow;
  uint8_t LastKey;
};
extern PlayState Play;

[[noreturn]] void PlayLoop();
void CheckSolved();
void ResetPlayState();
