// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Text is code page 437 inside the program; these convert at its edges.
#pragma once
#include <string>
#include <string_view>

// Unicode of each glyph of the code page, as the ROM font draws it.
extern const char16_t Cp437Glyphs[256];

// UTF-8 to code page 437; characters it lacks become '?'.
std::string Cp437(std::string_view utf8);
// Code page 437 to UTF-8 (for the terminal and file names shown to the host).
std::string Utf8FromCp437(std::string_view cp437);
