// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The script parser on arbitrary bytes: a script is usable or refused with one short printable
// line naming the line; a usable one (that writes no files) then feeds a program of key and mouse
// reads to its end.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hosts/script/script_host.hpp"
#include "platform/keyboard.hpp"
#include "platform/mouse_driver.hpp"

namespace {
void Require(bool ok) {
  if (!ok) std::abort();
}

// Every key the script can give, and the mouse between them; a bounded number of keys, so that
// a count in the script does not make one input take long.
void ReadInput() {
  for (int i = 0; i < 1000; ++i) {
    ReadKey();
    MouseRegs r{3, 0, 0, 0};
    MouseInterrupt(r);
    Require(r.bx <= 3 && r.cx <= 639 && r.dx <= 349);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view script(reinterpret_cast<const char*>(data), size);
  std::string error = CheckScript(script);
  if (!error.empty()) {
    Require(error.size() <= 200);
    Require(error.rfind("line ", 0) == 0 || size > ScriptMaxBytes);
    for (char c : error) Require(c >= 32 && c < 127);
    return 0;
  }
  if (script.find("snap") != std::string_view::npos) return 0;
  ScriptOptions options;
  ScriptResult r = RunScriptEntry(ReadInput, std::string(script), options);
  Require(r.ExitStatus == 0 || r.ExitStatus == 3);
  return 0;
}
