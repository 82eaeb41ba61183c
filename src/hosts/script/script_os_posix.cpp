// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Names are bytes here: UTF-8 or not, they are passed on as they are.
#include "hosts/script/script_os.hpp"

std::FILE* OpenFileUtf8(const std::string& name, const char* mode) {
  return std::fopen(name.c_str(), mode);
}
