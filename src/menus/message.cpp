// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The two-line message box in the middle of the screen.
#include "menus/message.hpp"

#include <string>

#include "frame/wait.hpp"
#include "menus/saved_area.hpp"
#include "platform/graphics.hpp"

void ShowMessage(std::string_view line1, std::string_view line2) {
  // Longer lines are cut so that the box and its text stay on the screen.
  std::string first(line1.substr(0, MessageMaxChars));
  std::string second(line2.substr(0, MessageMaxChars));
  int w = 8 * static_cast<int>(first.size());
  if (second.size() > first.size()) w = 8 * static_cast<int>(second.size());
  auto x1 = static_cast<int16_t>((639.0 - w - 28) / 2);  // truncated toward zero
  auto x2 = static_cast<int16_t>(x1 + w + 28);

  SavedArea saved(x1, 150, x2, 195);

  SetFillStyle(SolidFill, 15);
  Bar(x1, 150, x2, 195);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Rectangle(static_cast<int16_t>(x1 + 5), 155, static_cast<int16_t>(x2 - 5), 190);
  SetLineStyle(SolidLn, 0, NormWidth);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(static_cast<int16_t>(x1 + 15), 163, first);
  OutTextXY(static_cast<int16_t>(x1 + 15), 176, second);

  WaitKeyOrClick();

  saved.PutBack(x1, 150);
  SetColor(14);
}
