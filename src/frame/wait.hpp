// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Waits for one key or one mouse click and discards it.
#pragma once
void WaitKeyOrClick();
