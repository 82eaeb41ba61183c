// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "platform/platform.hpp"

#include "platform/clock.hpp"
#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "platform/graphics.hpp"
#include "platform/keyboard.hpp"
#include "platform/memory.hpp"
#include "platform/mouse_driver.hpp"

// Calls the services' own resets in turn, with MemReset last, so blocks still held are released
// after the other services have been reset.
void PlatformReset() {
  EgaReset();
  GraphReset();
  KeyboardReset();
  MouseDriverReset();
  ClockReset();
  FilesReset();
  MemReset();
}
