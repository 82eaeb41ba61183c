// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// UTF-8 names as the wide strings Windows' file calls take. Only the *_windows.cpp files call it;
// it is built on Windows alone (wide_windows.cpp).
#pragma once
#include <string>

// Empty for an empty name or one that is not valid UTF-8.
std::wstring WideFromUtf8(const std::string& utf8);
