// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// An int 33h mouse driver: reset (0), read position and buttons (3), set position (4),
// horizontal (7) and vertical (8) range. The driver keeps its position inside the range,
// as a DOS driver does, also for positions set with function 4.
#include "platform/mouse_driver.hpp"

#include <algorithm>

#include "platform/host.hpp"

namespace {
bool g_installed = true;
int g_x = 0, g_y = 0;
int g_xmin = 0, g_xmax = 639, g_ymin = 0, g_ymax = 349;
uint16_t g_buttons = 0;
uint64_t g_set_serial = 0;

void Clamp() {
  g_x = std::clamp(g_x, g_xmin, g_xmax);
  g_y = std::clamp(g_y, g_ymin, g_ymax);
}
}  // namespace

void MouseDriverReset() {
  g_installed = true;
  g_x = 320;
  g_y = 175;
  g_xmin = 0, g_xmax = 639, g_ymin = 0, g_ymax = 349;
  g_buttons = 0;
}

void MouseDriverInstall(bool present) { g_installed = present; }

void MouseDriverMotion(int x, int y) {
  HostInputDelivered();
  g_x = x;
  g_y = y;
  Clamp();
}

void MouseDriverButtons(uint16_t buttons) {
  HostInputDelivered();
  g_buttons = buttons & 3;
}

int MouseDriverX() { return g_x; }
int MouseDriverY() { return g_y; }
uint64_t MouseDriverSetSerial() { return g_set_serial; }

void MouseInterrupt(MouseRegs& r) {
  if (!g_installed) {
    // No driver: the interrupt vector points at an IRET and AX comes back unchanged.
    return;
  }
  auto as_int = [](uint16_t v) { return static_cast<int>(static_cast<int16_t>(v)); };
  switch (r.ax) {
    case 0:  // reset: driver installed, two buttons, pointer centred in the default range
      g_xmin = 0, g_xmax = 639, g_ymin = 0, g_ymax = 349;
      g_x = 320, g_y = 175;
      r.ax = 0xFFFF;
      r.bx = 2;
      break;
    case 3:
      HostPoll(false);
      r.bx = g_buttons;
      r.cx = static_cast<uint16_t>(g_x);
      r.dx = static_cast<uint16_t>(g_y);
      break;
    case 4:
      g_x = as_int(r.cx);
      g_y = as_int(r.dx);
      Clamp();
      ++g_set_serial;
      break;
    case 7:
      g_xmin = std::min(as_int(r.cx), as_int(r.dx));
      g_xmax = std::max(as_int(r.cx), as_int(r.dx));
      Clamp();
      break;
    case 8:
      g_ymin = std::min(as_int(r.cx), as_int(r.dx));
      g_ymax = std::max(as_int(r.cx), as_int(r.dx));
      Clamp();
      break;
    default:
      break;
  }
}
