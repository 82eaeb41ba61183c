// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// What the script runner needs from the operating system: files by UTF-8 names. On Windows they
// are opened through the wide calls, so names outside the ANSI code page work; elsewhere the name
// is the bytes as given.
#pragma once
#include <cstdio>
#include <string>

// std::fopen with a UTF-8 name.
std::FILE* OpenFileUtf8(const std::string& name, const char* mode);
