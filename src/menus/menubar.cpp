// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The menu bar: its title table, the bar itself, title tabs and the drop-down frame.
#include "menus/menubar.hpp"

#include "platform/cp437.hpp"
#include "platform/graphics.hpp"
#include "platform/memory.hpp"

MenuBarState MenuBar;

// Click ranges are the inclusive x between the two bounds the original tested with strict <.
const MenuTitle MenuTitles[4] = {
    {59, "F1 - HJÄLP", 20, 10, 105, 15, 103},
    {60, "F2 - BILDVAL", 128, 118, 232, 121, 229},
    {61, "F3 - SVÅRIGHETSGRAD", 254, 244, 414, 247, 407},
    {62, "F4 - OM", 436, 426, 500, 431, 495},
};

uint8_t TitleAt(int16_t x, int16_t y) {
  if (y < 0 || y > 11) return 0;
  for (const MenuTitle& t : MenuTitles)
    if (x >= t.ClickX1 && x <= t.ClickX2) return t.Key;
  return 0;
}

uint8_t NeighbourOf(uint8_t own, uint8_t arrow) {
  // The titles form the ring F1 F2 F3 F4; anything but an arrow from a title passes through.
  if (own < 59 || own > 62) return arrow;
  if (arrow == 75) return own == 59 ? 62 : own - 1;
  if (arrow == 77) return own == 62 ? 59 : own + 1;
  return arrow;
}

void DrawMenuBar() {
  // Normally allocated at start-up; a loop entered on its own (a test) gets it here.
  if (!MenuBar.MenuBarSave) {
    MenuBar.MenuBarSaveSize = ImageSize(0, 0, 639, 13);
    MenuBar.MenuBarSave = GetMem(MenuBar.MenuBarSaveSize);
  }
  MenuBar.MenuBarPage = GetActivePage();
  GetImage(0, 0, 639, 13, MenuBar.MenuBarSave);
  SetFillStyle(SolidFill, 15);
  Bar(0, 0, 639, 12);
  SetColor(0);
  Line(0, 13, 639, 13);
  SetTextStyle(DefaultFont, HorizDir, 1);
  for (const MenuTitle& t : MenuTitles) OutTextXY(t.TextX, 3, Cp437(t.Text));
}

void RemoveMenuBar() {
  if (!MenuBar.MenuBarSave) return;
  // A failed load leaves page 1 active while the bar is on page 0, the page a new game cuts.
  uint16_t active = GetActivePage();
  SetActivePage(MenuBar.MenuBarPage);
  PutImage(0, 0, MenuBar.MenuBarSave, CopyPut);
  SetActivePage(active);
}

void DrawMenuTitle(int16_t x1, int16_t x2, uint16_t fill, uint16_t text, const std::string& title) {
  SetFillStyle(SolidFill, fill);
  Bar(x1, 0, x2, 12);
  SetColor(text);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(static_cast<int16_t>(x1 + 10), 3, title);
}

void DrawPanelFrame(int16_t left, int16_t top, int16_t right, int16_t lines) {
  // 0 lines: the picture menu's "no pictures" box, two lines high and a little wider.
  if (lines == 0) {
    lines = 2;
    right = static_cast<int16_t>(right + 16);
  }
  SetFillStyle(SolidFill, 15);
  Bar(left, top, right, static_cast<int16_t>(13 * lines + 27));
  SetFillStyle(SolidFill, 0);
  SetColor(0);
  Rectangle(static_cast<int16_t>(left + 4), static_cast<int16_t>(top + 3),
            static_cast<int16_t>(right - 4), static_cast<int16_t>(13 * lines + 24));
}

void ResetMenuBarState() {
  FreeMem(MenuBar.MenuBarSave, MenuBar.MenuBarSaveSize);
  MenuBar = MenuBarState{};
}
