// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Reading a script file, shared by the native runner and the one under node.
#include <cstdio>
#include <filesystem>

#include "hosts/script/script_host.hpp"
#include "hosts/script/script_os.hpp"

bool ReadScript(const std::string& path, std::string& text, std::string& why) {
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::path(std::u8string(path.begin(), path.end())), ec)) {
    why = "is a folder, not a script";
    return false;
  }
  std::FILE* in = OpenFileUtf8(path, "rb");
  if (!in) {
    why = "cannot read it";
    return false;
  }
  text.resize(ScriptMaxBytes + 1);
  size_t got = std::fread(text.data(), 1, text.size(), in);
  bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    why = "cannot read it";
    return false;
  }
  text.resize(got);
  if (text.size() > ScriptMaxBytes) {
    why = "longer than " + std::to_string(ScriptMaxBytes) + " bytes, too long for a script";
    return false;
  }
  return true;
}
