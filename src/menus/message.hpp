// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The two-line message box through which every failure is reported.
#pragma once
#include <cstddef>
#include <string_view>

// The widest box that fits on the screen: 8 x 76 + 28 = 636 pixels, from x 1 to 637. Longer
// lines are cut; a caller with a name in its line shortens the name instead.
constexpr size_t MessageMaxChars = 76;

void ShowMessage(std::string_view line1, std::string_view line2);  // code page 437
