// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Time of day from the host, and the generator it seeds: a 32-bit linear congruential
// generator, whose high bits pick the number.
#include "platform/clock.hpp"

#include "platform/host.hpp"

namespace {
uint32_t g_seed = 0;
}

void ClockReset() { g_seed = 0; }

void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& sec100) {
  Host* h = CurrentHost();
  uint32_t ms = h ? h->TimeOfDayMs() : 12u * 3600u * 1000u;
  ms %= 24u * 3600u * 1000u;
  hour = static_cast<uint16_t>(ms / 3600000u);
  minute = static_cast<uint16_t>(ms / 60000u % 60u);
  second = static_cast<uint16_t>(ms / 1000u % 60u);
  sec100 = static_cast<uint16_t>(ms / 10u % 100u);
}

void Randomize() {
  uint16_t h, m, s, c;
  GetTime(h, m, s, c);
  g_seed = (static_cast<uint32_t>(h) << 24 | static_cast<uint32_t>(m) << 16 |
            static_cast<uint32_t>(s) << 8 | c);
}

void RandomSeed(uint32_t seed) { g_seed = seed; }

uint16_t Random(uint16_t n) {
  g_seed = g_seed * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(g_seed) * n) >> 32);
}
