// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Names in the programs' lines: control characters and bytes that are not UTF-8 escaped, the
// rest as it is.
#include "platform/shown_name.hpp"

#include <gtest/gtest.h>

namespace {
TEST(ShownName, EscapesControlsAndBytesThatAreNotUtf8) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain/Bild-å ö.pcx", "plain/Bild-å ö.pcx"},
      {"a\x1b[31mred.pcx", "a\\x1B[31mred.pcx"},
      {"two\nlines\r.pcx", "two\\x0Alines\\x0D.pcx"},
      {"del\x7f", "del\\x7F"},
      {"latin1 \xe5.pcx", "latin1 \\xE5.pcx"},
      {"cut \xc3", "cut \\xC3"},
      {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
      {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
      {"c1 \xc2\x9b[m", "c1 \\u009B[m"},
      {"emoji \xf0\x9f\x99\x82", "emoji \xf0\x9f\x99\x82"},
      {std::string("nul\0x", 5), "nul\\x00x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.in), c.out) << c.in;
}
}  // namespace
