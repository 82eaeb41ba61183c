// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Cutting page 0 into pieces, shuffling them onto the board and drawing the board on page 1.
#pragma once

void NewGame();
bool CutPicture();  // true: the shuffling notice was shown
void ShowShuffleNotice();
void ShufflePieces();
void DrawBoard();
void DrawCursorFrame(int col, int row);  // Rectangle one pixel inside the cell
