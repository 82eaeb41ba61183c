// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The text screen: the start-up refusal, "Fel" and the closing line. Text is code page 437.
#pragma once
#include <string_view>

void ClrScr();
void TextColor(int colour);
void TextBackground(int colour);
void WriteText(std::string_view cp437);
void WriteLine(std::string_view cp437);
