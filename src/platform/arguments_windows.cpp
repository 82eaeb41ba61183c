// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include <windows.h>
#include <shellapi.h>

#include "platform/arguments.hpp"

namespace {
std::string Utf8(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  // The length -1 makes n count the terminating zero, so 1 is an empty argument and 0 a failed
  // conversion; both give an empty string.
  if (n <= 1) return {};
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  // Drops the terminator the second call wrote: "AB" gives n = 3 and a string of 2.
  s.resize(static_cast<size_t>(n - 1));
  return s;
}
}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> args;
  int n = 0;
  if (wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n)) {
    for (int i = 1; i < n; ++i) args.push_back(Utf8(w[i]));
    // The pointers and their strings are one block, freed once the copies are made.
    LocalFree(w);
    return args;
  }
  // Reached only when the split returns null; argv's bytes then pass unconverted.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}
