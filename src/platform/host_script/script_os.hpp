// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// What the script runner needs from the operating system: its arguments and files by UTF-8 names.
// On Windows the arguments come from the wide command line and names are opened through the
// wide calls, so names outside the ANSI code page work; elsewhere both are the bytes as given.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// The program's arguments after its name, in UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);
// std::fopen with a UTF-8 name.
std::FILE* OpenFileUtf8(const std::string& name, const char* mode);
