// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The mouse-driver calls and the software pointer: a 16 x 16 arrow drawn into the active page
// over a saved background.
#pragma once
#include <cstdint>

struct MouseState {
  bool MousePresent;
  int16_t PointerX, PointerY;          // as last read from the driver or set by the program
  int16_t PrevPointerX, PrevPointerY;  // where the pointer was last drawn
  uint8_t* PointerBack;                // the 16 x 16 area under the pointer
  uint16_t PointerBackSize;
};
extern MouseState Mouse;

// Shapes 1 to 3 (index 0 to 2): palette indices, 0 transparent. Only shape 3 is drawn.
extern const uint8_t PointerShapes[3][16][16];
constexpr uint16_t ArrowShape = 3;

// The range InitMouse gives the driver: the pointer's square always lies on the screen.
constexpr int16_t PointerMaxX = 624, PointerMaxY = 334;

uint16_t MouseReset();  // FFFFh: a driver is installed
void MouseSetRange(int16_t xmin, int16_t xmax, int16_t ymin, int16_t ymax);
void MouseSetPos(int16_t x, int16_t y);
void MouseRead(uint16_t& buttons, int16_t& x, int16_t& y);
bool MouseButtonDown(uint16_t mask);  // 1 left, 2 right

void ShowPointer(int16_t x, int16_t y, uint16_t shape);
void HidePointer(int16_t x, int16_t y);
void MovePointer(int16_t newX, int16_t newY, int16_t oldX, int16_t oldY, uint16_t shape);
void FollowPointer();
void InitMouse();

void ResetMouseState();  // frees PointerBack; MousePresent false
