// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// mirako-script-node SCRIPT: the script runner compiled to wasm and run under node in the current
// directory, for timing beside the native mirako-script. Exit status as mirako-script's.
#include <cstdio>
#include <string>

#include "hosts/script/script_host.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mirako-script-node SCRIPT\n");
    return 2;
  }
  std::string text, why;
  if (!ReadScript(argv[1], text, why)) {
    std::fprintf(stderr, "mirako-script-node: %s: %s\n", argv[1], why.c_str());
    return 2;
  }
  ScriptOptions options;
  options.HangSeconds = 0;
  ScriptResult r = RunScript(text, options);
  if (r.ExitStatus != 0 && r.ExitStatus != 3) std::fprintf(stderr, "%s\n", r.Error.c_str());
  return r.ExitStatus;
}
