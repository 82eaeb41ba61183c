// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// A program's arguments in UTF-8. On Windows the narrow argv holds the ANSI code page's rendering,
// where a name outside it is lost, so they come from the wide command line (arguments_windows.cpp);
// elsewhere they are the bytes as given (arguments_posix.cpp).
#pragma once
#include <string>
#include <vector>

// The arguments after the program's name.
std::vector<std::string> ProgramArguments(int argc, char** argv);
