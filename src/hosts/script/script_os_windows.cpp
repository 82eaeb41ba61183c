// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Names are opened through _wfopen: the narrow calls would take them in the ANSI code page.
#include <windows.h>

#include "hosts/script/script_os.hpp"
#include "platform/wide.hpp"

std::FILE* OpenFileUtf8(const std::string& name, const char* mode) {
  std::wstring w = WideFromUtf8(name);
  if (w.empty() || w.find(L'\0') != std::wstring::npos) return nullptr;
  return _wfopen(w.c_str(), WideFromUtf8(mode).c_str());
}
