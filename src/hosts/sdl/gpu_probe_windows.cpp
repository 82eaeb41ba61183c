// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The GPU probe on Windows: SDL's Direct3D renderer is there on every machine (without a GPU
// the system's own rasterizer stands in), and it needs no graphics stack loaded beside it.
#include "hosts/sdl/sdl_host.hpp"

bool HostHasGpu() { return true; }
