// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Names as the programs' lines show them. A file name may hold any byte: an escape sequence
// would reach the terminal, a newline would split the line, and bytes that are not UTF-8 would
// show as whatever the terminal makes of them.
#pragma once
#include <string>
#include <string_view>

// The text with every control character (C0, DEL, C1) and every byte that is not part of valid
// UTF-8 written as \xNN (a C1 character as \u00NN); everything else as it is.
std::string ShownName(std::string_view text);
