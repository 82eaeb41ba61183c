// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Windows' sound drivers write nothing to standard error: there is nothing to shut off.
#include "hosts/sdl/sdl_host.hpp"

int MuteStderr() { return -1; }

void RestoreStderr(int) {}
