// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// How the game's fixed colour numbers read over a picture shown in a palette: the menus' text
// (colours 0 and 15), the board's cursor frame (14) and the pointer (14 outlined in 8).
#pragma once
#include <cstdint>

#include "support/picture_fixtures.hpp"

struct GameColours {
  bool DarkestFirst = false;   // colour 0 the darkest, 15 the brightest
  double MenuContrast = 0;     // WCAG contrast ratio of colours 0 and 15
  double FrameShare = 0;       // share of the pixels within one EGA step of colour 14
  double FrameDistance = 0;    // from 14 to the nearest colour of those covering half the
                               // picture, in sRGB (0-1 a channel; one EGA step is 1/3)
  double PointerContrast = 0;  // WCAG contrast ratio of colours 8 and 14
};

GameColours MeasureGameColours(const PictureIndices& indices, const uint8_t palette[16]);

// The cursor frame drawn on each cell of a cols x rows board over the picture in place: the
// largest share, over the cells, of the frame's pixels that fall on picture pixels within one
// EGA step of colour 14 (where the frame does not show).
double WorstHiddenFrame(const PictureIndices& indices, const uint8_t palette[16], int cols,
                        int rows);
