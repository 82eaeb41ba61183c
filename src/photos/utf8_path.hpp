// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Names are UTF-8 strings everywhere in the program; std::filesystem takes a plain string in the
// system's own code page on Windows. These convert as UTF-8 on every system (on POSIX the bytes
// pass as they are).
#pragma once
#include <filesystem>
#include <string>

inline std::filesystem::path Utf8Path(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

inline std::string Utf8Name(const std::filesystem::path& path) {
  std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}
