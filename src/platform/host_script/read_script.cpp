// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Reading a script file, shared by the native runner and the one under node.
#include <filesystem>
#include <fstream>

#include "platform/host_script/script_host.hpp"

bool ReadScript(const std::string& path, std::string& text, std::string& why) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    why = "is a folder, not a script";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot read it";
    return false;
  }
  text.resize(ScriptMaxBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) {
    why = "cannot read it";
    return false;
  }
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > ScriptMaxBytes) {
    why = "longer than " + std::to_string(ScriptMaxBytes) + " bytes, too long for a script";
    return false;
  }
  return true;
}
