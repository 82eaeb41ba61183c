// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Resets every platform service to its power-on state (one process can run many games).
#pragma once
void PlatformReset();
