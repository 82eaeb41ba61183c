// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The mouse through interrupt 33h, and the software arrow painted over a saved 16 x 16 background.
#include "pointer/pointer.hpp"

#include "platform/graphics.hpp"
#include "platform/memory.hpp"
#include "platform/mouse_driver.hpp"

// Talks to the mouse driver by filling a register block for MouseInterrupt, and draws the pointer
// in software on the active page. InitMouse has to run first: it allocates PointerBack, without
// which showing and hiding do nothing. ShowPointer saves the background and paints over it, and
// HidePointer puts it back, so a hide at the same position must come before the next show.
// FollowPointer joins the two halves, using the previous position in Mouse to know where to
// restore.
MouseState Mouse;

namespace {
// Palette indices, named so briefly that the tables below read as pictures; PaintShape skips the
// zeros.
constexpr uint8_t _ = 0;
constexpr uint8_t G = 8;   // dark grey
constexpr uint8_t L = 7;   // light grey
constexpr uint8_t W = 15;  // white
constexpr uint8_t B = 1;   // blue
constexpr uint8_t Y = 14;  // yellow
}  // namespace

const uint8_t PointerShapes[3][16][16] = {
    // 1: an open hand, grey outline, white palm
    {{_, _, _, _, _, _, G, G, _, _, _, _, _, _, _, _},
     {_, _, _, G, G, G, W, W, G, G, _, _, _, _, _, _},
     {_, _, G, W, W, G, W, W, G, W, G, _, _, _, _, _},
     {_, _, G, W, W, G, W, W, G, W, G, G, _, _, _, _},
     {_, _, G, W, W, G, W, W, G, W, G, W, G, _, _, _},
     {_, _, G, W, W, G, W, W, G, W, G, W, G, _, _, _},
     {_, _, G, W, W, W, W, W, W, W, W, W, G, _, _, _},
     {G, G, G, W, W, W, W, W, W, W, W, W, G, _, _, _},
     {G, W, W, G, W, W, W, W, W, W, W, W, G, _, _, _},
     {G, W, W, W, W, W, W, W, W, W, W, W, G, _, _, _},
     {_, G, W, W, W, W, W, W, W, W, W, W, G, _, _, _},
     {_, _, G, W, W, W, W, W, W, W, W, L, G, _, _, _},
     {_, _, _, G, W, W, W, W, W, W, L, G, _, _, _, _},
     {_, _, _, _, G, W, W, W, W, L, G, _, _, _, _, _},
     {_, _, _, _, _, G, L, L, L, G, _, _, _, _, _, _},
     {_, _, _, _, _, G, G, G, G, G, _, _, _, _, _, _}},
    // 2: a hand pointing to the upper left, grey outline, white fingers, blue cuff
    {{G, G, _, _, _, _, _, _, _, _, _, _, _, _, _, _},
     {G, W, G, _, _, _, _, _, _, _, _, _, _, _, _, _},
     {_, G, W, G, _, _, _, _, _, _, _, _, _, _, _, _},
     {_, _, G, W, G, _, _, _, _, _, _, _, _, _, _, _},
     {_, _, _, G, W, G, G, _, _, _, _, _, _, _, _, _},
     {_, _, _, _, G, W, W, G, G, _, _, _, _, _, _, _},
     {_, _, _, _, G, W, G, W, W, G, G, _, _, _, _, _},
     {_, _, _, _, G, W, W, G, W, W, W, G, _, _, _, _},
     {_, _, _, _, _, G, W, W, G, W, W, W, G, _, _, _},
     {_, _, _, _, _, G, W, W, W, W, W, W, W, G, _, _},
     {_, _, _, _, _, _, G, W, W, W, W, W, W, L, G, _},
     {_, _, _, _, _, _, _, G, W, W, W, W, L, B, B, G},
     {_, _, _, _, _, _, _, _, G, L, L, L, B, B, B, G},
     {_, _, _, _, _, _, _, _, _, G, B, B, B, B, G, _},
     {_, _, _, _, _, _, _, _, _, _, G, B, B, G, _, _},
     {_, _, _, _, _, _, _, _, _, _, _, G, G, _, _, _}},
    // 3: the yellow arrow, tip at the top-left pixel
    {{G, G, G, _, _, _, _, _, _, _, _, _, _, _, _, _},
     {G, Y, Y, G, G, G, _, _, _, _, _, _, _, _, _, _},
     {G, Y, Y, Y, Y, Y, G, G, G, G, _, _, _, _, _, _},
     {G, Y, Y, Y, Y, Y, Y, Y, Y, Y, G, G, G, _, _, _},
     {G, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, G, G, _},
     {G, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, G},
     {G, Y, Y, Y, Y, Y, Y, Y, Y, G, G, G, G, G, G, _},
     {G, Y, Y, Y, G, G, Y, Y, Y, Y, G, _, _, _, _, _},
     {G, Y, Y, G, _, _, G, Y, Y, Y, Y, G, _, _, _, _},
     {G, Y, G, _, _, _, _, G, Y, Y, Y, Y, G, _, _, _},
     {G, G, _, _, _, _, _, _, G, Y, Y, Y, Y, G, _, _},
     {_, _, _, _, _, _, _, _, _, G, Y, Y, Y, Y, G, _},
     {_, _, _, _, _, _, _, _, _, _, G, Y, Y, Y, Y, G},
     {_, _, _, _, _, _, _, _, _, _, _, G, Y, Y, Y, G},
     {_, _, _, _, _, _, _, _, _, _, _, _, G, Y, Y, G},
     {_, _, _, _, _, _, _, _, _, _, _, _, _, G, G, G}},
};

// The driver answers function 0 by writing FFFFh to AX. Without a driver AX keeps the 0 set here,
// so a result of 0 means no mouse.
uint16_t MouseReset() {
  MouseRegs r{0, 0, 0, 0};
  MouseInterrupt(r);
  return r.ax;
}

// The driver clamps its current position after both calls, so setting a range can move the mouse.
// Negative bounds survive the casts because the driver reads the registers as signed.
void MouseSetRange(int16_t xmin, int16_t xmax, int16_t ymin, int16_t ymax) {
  MouseRegs r{7, 0, static_cast<uint16_t>(xmin), static_cast<uint16_t>(xmax)};
  MouseInterrupt(r);
  r = MouseRegs{8, 0, static_cast<uint16_t>(ymin), static_cast<uint16_t>(ymax)};
  MouseInterrupt(r);
}

// The position is clamped to the range in force: after InitMouse, setting x to 639 reads back as
// 624.
void MouseSetPos(int16_t x, int16_t y) {
  MouseRegs r{4, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
  MouseInterrupt(r);
}

void MouseRead(uint16_t& buttons, int16_t& x, int16_t& y) {
  MouseRegs r{3, 0, 0, 0};
  MouseInterrupt(r);
  buttons = r.bx;
  x = static_cast<int16_t>(r.cx);
  y = static_cast<int16_t>(r.dx);
}

// Function 3 polls the host before it reports, so a loop waiting here for a release does see the
// button go up. With mask 3 either button is enough.
bool MouseButtonDown(uint16_t mask) {
  MouseRegs r{3, 0, 0, 0};
  MouseInterrupt(r);
  return (r.bx & mask) != 0;
}

namespace {
// Shapes count from 1 and the table from 0, hence the subtraction; a number outside 1 to 3 paints
// nothing.
void PaintShape(int16_t x, int16_t y, uint16_t shape) {
  if (shape < 1 || shape > 3) return;
  const auto& rows = PointerShapes[shape - 1];
  for (int r = 0; r < 16; ++r) {
    for (int k = 0; k < 16; ++k) {
      if (rows[r][k] != 0) {
        PutPixel(static_cast<int16_t>(x + k), static_cast<int16_t>(y + r), rows[r][k]);
      }
    }
  }
}
}  // namespace

void ShowPointer(int16_t x, int16_t y, uint16_t shape) {
  if (!Mouse.PointerBack) return;  // no mouse: nothing to draw with
  // Corners are inclusive, so +15 spans 16 pixels. The save must precede the painting, or the
  // arrow itself would end up in PointerBack.
  GetImage(x, y, static_cast<int16_t>(x + 15), static_cast<int16_t>(y + 15), Mouse.PointerBack);
  PaintShape(x, y, shape);
}

// The position must be the one last passed to ShowPointer; anywhere else this stamps the old
// background onto the wrong place.
void HidePointer(int16_t x, int16_t y) {
  if (!Mouse.PointerBack) return;
  PutImage(x, y, Mouse.PointerBack, CopyPut);
}

void MovePointer(int16_t newX, int16_t newY, int16_t oldX, int16_t oldY, uint16_t shape) {
  // Restore before saving, so an overlapping old pointer never lands in PointerBack.
  HidePointer(oldX, oldY);
  ShowPointer(newX, newY, shape);
}

// Redraws when the position has changed, which leaves a resting pointer alone. The pointer must
// already be shown at the previous position, because the first move restores PointerBack there.
void FollowPointer() {
  uint16_t buttons;
  MouseRead(buttons, Mouse.PointerX, Mouse.PointerY);
  if (Mouse.PointerX != Mouse.PrevPointerX || Mouse.PointerY != Mouse.PrevPointerY) {
    MovePointer(Mouse.PointerX, Mouse.PointerY, Mouse.PrevPointerX, Mouse.PrevPointerY, ArrowShape);
  }
  Mouse.PrevPointerX = Mouse.PointerX;
  Mouse.PrevPointerY = Mouse.PointerY;
}

void InitMouse() {
  if (MouseReset() != 0xFFFF) {
    Mouse.MousePresent = false;
    return;
  }
  // The range is set before the position, since function 4 clamps to it. At the limits the square
  // ends at 624 + 15 = 639 and 334 + 15 = 349.
  MouseSetRange(0, PointerMaxX, 0, PointerMaxY);
  // Current and previous start out equal, so FollowPointer sees no movement until the mouse leaves
  // this spot.
  Mouse.PointerX = Mouse.PrevPointerX = 300;
  Mouse.PointerY = Mouse.PrevPointerY = 150;
  MouseSetPos(300, 150);
  // On a repeated call the old block goes back with the size it was allocated with, so this must
  // come before PointerBackSize is assigned.
  if (Mouse.PointerBack) FreeMem(Mouse.PointerBack, Mouse.PointerBackSize);
  Mouse.PointerBackSize = ImageSize(0, 0, 15, 15);
  Mouse.PointerBack = GetMem(Mouse.PointerBackSize);
  Mouse.MousePresent = true;
}

void ResetMouseState() {
  // Free before the assignment below, which clears both the pointer and the size needed to release
  // the block.
  if (Mouse.PointerBack) FreeMem(Mouse.PointerBack, Mouse.PointerBackSize);
  Mouse = MouseState{};
}
