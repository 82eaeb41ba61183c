// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "platform/shown_name.hpp"

#include <cstdint>
#include <cstdio>

namespace {
// The length of the valid UTF-8 sequence at text[i], or 0.
size_t Utf8Length(std::string_view text, size_t i) {
  const auto at = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t c = at(i);
  size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  // Zero n means a byte that cannot lead a sequence; the size check keeps the loop below inside
  // text.
  if (n == 0 || c > 0xF4 || i + n > text.size()) return 0;
  // Keeps the lead byte's payload bits: for n = 3 the mask is 0x0F, so 0xE2 gives 2.
  uint32_t code = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (at(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and beyond U+10FFFF are not UTF-8.
  static constexpr uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  // Least is indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
  if (code < Least[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return n;
}

void Escape(std::string& out, const char* form, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, form, value);
  out += buffer;
}
}  // namespace

std::string ShownName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F)
        Escape(out, "\\x%02X", c);
      else
        out += static_cast<char>(c);
      ++i;
      continue;
    }
    size_t n = Utf8Length(text, i);
    if (n == 0) {
      // Only this byte is consumed, so a valid character right after a broken lead byte is still
      // kept.
      Escape(out, "\\x%02X", c);
      ++i;
    } else if (n == 2 && c == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0) {
      // After a C2 lead the code point equals the second byte: C2 85 is U+0085.
      Escape(out, "\\u%04X", static_cast<uint8_t>(text[i + 1]));  // U+0080 to U+009F
      i += 2;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}
