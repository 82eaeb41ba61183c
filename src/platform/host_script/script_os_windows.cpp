// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Names are opened through _wfopen: the narrow calls would take them in the ANSI code page.
#include <windows.h>

#include "platform/host_script/script_os.hpp"

namespace {
std::wstring Wide(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()),
                              nullptr, 0);
  if (n <= 0) return {};
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()),
                      w.data(), n);
  return w;
}
}  // namespace

std::FILE* OpenFileUtf8(const std::string& name, const char* mode) {
  std::wstring w = Wide(name);
  if (w.empty() || w.find(L'\0') != std::wstring::npos) return nullptr;
  return _wfopen(w.c_str(), Wide(mode).c_str());
}
