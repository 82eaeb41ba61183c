// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// mirako-convert: everyday images to pictures the game shows.
#include <iostream>
#include <string>
#include <vector>

#include "convert_tool.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunConvert(args, std::cout, std::cerr);
}
