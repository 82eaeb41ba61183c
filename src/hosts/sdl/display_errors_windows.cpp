// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Windows has no X display.
#include "hosts/sdl/display_errors.hpp"

void WatchDisplayErrors() {}
void DisplayClosing() {}
