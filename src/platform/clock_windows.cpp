// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The local time of day on Windows.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/os.hpp"

uint32_t OsTimeOfDayMs() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return static_cast<uint32_t>(((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * 1000 +
                               t.wMilliseconds);
}
