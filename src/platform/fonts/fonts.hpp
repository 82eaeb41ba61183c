// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The three fonts of the graphics kernel, generated at build time (mkfonts.cpp): the 8 x 8
// bitmap font in code page 437 order and the two stroked faces standing for TRIP and LITT.
#pragma once
#include <cstdint>

// Glyph c of code page 437: eight rows, top first, the most significant bit leftmost.
extern const uint8_t Font8x8[256][8];

// A stroked glyph: pen moves in font units, y down; Left/Right bound the advance.
struct StrokeGlyph {
  int8_t Left, Right;
  uint16_t First;  // index of the first point in StrokeFont::Points
  uint16_t Count;  // points; a point with x == StrokePenUp lifts the pen
};
constexpr int8_t StrokePenUp = -128;

struct StrokeFont {
  const StrokeGlyph* Glyphs;  // 256, by code page 437 character; empty glyphs draw nothing
  const int8_t* Points;       // x, y pairs
  int8_t Top;                 // font units at the text's top (room for the ring of Å)
  int8_t Bottom;              // font units at the text's bottom (below the descenders)
};
extern const StrokeFont TriplexStroke;  // Hershey triplex roman (rowmant.jhf)
extern const StrokeFont SmallStroke;    // Hershey simplex roman (rowmans.jhf)
