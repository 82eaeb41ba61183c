// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The text screen, written to the host's terminal as UTF-8.
#include "platform/textscreen.hpp"

#include <cstdio>
#include <string>

#include "platform/cp437.hpp"
#include "platform/host.hpp"

namespace {
void Out(const std::string& utf8) {
  if (Host* h = CurrentHost()) {
    h->TextOut(utf8);
  } else {
    std::fputs(utf8.c_str(), stdout);
  }
}
}  // namespace

// A terminal keeps its own colours and scroll-back; clearing it is left to the terminal.
void ClrScr() {}
void TextColor(int) {}
void TextBackground(int) {}

void WriteText(std::string_view cp437) { Out(Utf8FromCp437(cp437)); }

void WriteLine(std::string_view cp437) { Out(Utf8FromCp437(cp437) + "\n"); }
