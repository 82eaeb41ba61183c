// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// A mouse driver behind software interrupt 33h, functions 0, 3, 4, 7 and 8.
#pragma once
#include <cstdint>

struct MouseRegs {
  uint16_t ax, bx, cx, dx;
};
void MouseInterrupt(MouseRegs& regs);

// Host side.
void MouseDriverInstall(bool present);  // whether function 0 finds a driver
void MouseDriverMotion(int x, int y);   // the mouse is at screen pixel (x, y); clamped to the range
void MouseDriverButtons(uint16_t buttons);  // bit 0 left, bit 1 right
int MouseDriverX();                         // where the driver believes the mouse is
int MouseDriverY();
uint64_t MouseDriverSetSerial();  // bumped by every function 4 (the host may warp its cursor)
void MouseDriverReset();
