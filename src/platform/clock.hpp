// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Time of day and the random generator seeded from it.
#pragma once
#include <cstdint>

void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& sec100);
void Randomize();             // seed from the time of day
uint16_t Random(uint16_t n);  // uniform 0 to n - 1 (0 when n is 0)
void RandomSeed(uint32_t seed);
void ClockReset();
