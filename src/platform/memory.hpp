// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Blocks from the heap with 16-bit sizes; the release is given the size it was allocated with.
#pragma once
#include <cstddef>
#include <cstdint>

uint8_t* GetMem(uint16_t size);
void FreeMem(uint8_t*& block, uint16_t size);  // sets the pointer to null
size_t MemInUse();                             // bytes allocated and not yet released
size_t BlocksInUse();
// Releases every block still held (a game stopped inside a menu leaves its panel's block).
void MemReset();
