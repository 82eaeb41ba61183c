// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Boards for tests: a picture drawn straight into a page, a level built on it, and checks of what
// the board cells show.
#pragma once
#include <cstdint>
#include <string>

#include "support/picture_fixtures.hpp"

// Writes 640 x 350 colour indices into page 0 or 1 through the map mask.
void DrawPicturePage(int page, const PictureIndices& indices);

// Enters the graphics mode as start-up does (driver, fonts, InitGraph) without the title.
void EnterGraphics();

// Draws picture on page 0, sets the level's grid (0 to 3) and runs NewGame.
void BuildLevel(int level, const PictureIndices& picture);

// Whether cell (col, row) of page shows the picture cell of slot number, leaving out a border of
// inset pixels all round (the cursor frame covers three).
bool CellShows(int page, int col, int row, const PictureIndices& picture, int number,
               int inset = 0);

// Every board cell shows the picture cell its slot's Number names (the cursor cell is checked
// inside its frame only).
bool BoardShowsItsNumbers(const PictureIndices& picture);

// Script lines that swap every piece home by the keys: from the cursor at (0, 0), each slot in
// turn is selected, the cursor goes to the piece that belongs there and selects it. Works on a
// copy of the board's numbers, as the play loop would change them.
std::string SolveByKeysScript();
