// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Drawing primitives shared by the kernel's source files (not for game code). Coordinates are
// absolute screen coordinates; each primitive clips to the given rectangle, which always lies
// within the screen. GfxCommit bumps Ega.DrawSerial once if anything changed.
#pragma once

struct GfxClip {
  int X1, Y1, X2, Y2;
};
// The viewport when its clip flag is set, else the whole screen.
GfxClip GfxClipRect();
void GfxPlot(int x, int y, unsigned colour);  // unclipped: the caller has checked
void GfxPlotClipped(int x, int y, unsigned colour, const GfxClip& clip);
void GfxFillRect(int x1, int y1, int x2, int y2, unsigned colour, const GfxClip& clip);
void GfxLine(int x1, int y1, int x2, int y2, unsigned colour, const GfxClip& clip);
void GfxCommit();
