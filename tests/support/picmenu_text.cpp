// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "support/picmenu_text.hpp"

#include "platform/ega.hpp"
#include "platform/graphics.hpp"
#include "support/game_fixtures.hpp"

// Checks text on a snap by drawing the expected strip on page 0, which overwrites what was there,
// and comparing the two pixel by pixel.
bool SnapShowsText(const ScriptSnap& snap, int x, int y, std::string_view text, uint8_t fg,
                   uint8_t bg) {
  // A snap without a full page of indices fails here, before anything is drawn.
  if (snap.Indices.size() != static_cast<size_t>(EgaWidth) * EgaHeight) return false;
  EnterGraphics();
  SetActivePage(0);
  SetViewPort(0, 0, 639, 349, false);
  const int width = 8 * static_cast<int>(text.size());
  SetFillStyle(SolidFill, bg);
  Bar(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + width - 1),
      static_cast<int16_t>(y + 7));
  SetColor(fg);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(static_cast<int16_t>(x), static_cast<int16_t>(y), text);
  // Columns beyond the right edge are skipped, so text running off it is judged by its visible
  // part. Rows have no such limit: y + 7 must stay on the page.
  for (int yy = y; yy < y + 8; ++yy)
    for (int xx = x; xx < x + width && xx < EgaWidth; ++xx)
      if (snap.Index(xx, yy) != EgaPixel(0, xx, yy)) return false;
  return true;
}
