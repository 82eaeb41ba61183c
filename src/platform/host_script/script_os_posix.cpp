// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Arguments and names are bytes here: UTF-8 or not, they are passed on as they are.
#include "platform/host_script/script_os.hpp"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

std::FILE* OpenFileUtf8(const std::string& name, const char* mode) {
  return std::fopen(name.c_str(), mode);
}
