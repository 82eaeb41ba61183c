// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "platform/cp437.hpp"

#include <gtest/gtest.h>

// Pins the bytes of six letters as well as the round trip, since matching errors in both
// conversions would cancel out.
TEST(Cp437, SwedishLettersRoundTrip) {
  const std::string text = "åäöÅÄÖ Tack för att du har spelat";
  std::string cp = Cp437(text);
  EXPECT_EQ(cp.substr(0, 6), std::string("\x86\x84\x94\x8F\x8E\x99"));
  EXPECT_EQ(Utf8FromCp437(cp), text);
}
