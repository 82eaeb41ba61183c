// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// mirako-convert: everyday images to pictures the game shows.
#include <iostream>
#include <string>
#include <vector>

#include "convert_tool.hpp"
#include "platform/arguments.hpp"

int main(int argc, char** argv) {
  // UTF-8 on every system: on Windows from the wide command line.
  std::vector<std::string> args = ProgramArguments(argc, argv);
  return RunConvert(args, std::cout, std::cerr);
}
