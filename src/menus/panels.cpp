// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The help (F1) and about (F4) drop-down panels: text that waits for a key or a click.
#include "menus/panels.hpp"

#include "menus/menubar.hpp"
#include "menus/saved_area.hpp"
#include "platform/cp437.hpp"
#include "platform/graphics.hpp"
#include "platform/keyboard.hpp"
#include "pointer/pointer.hpp"

namespace {

struct Panel {
  uint8_t Key;
  int16_t TabX1, TabX2;
  const char* Title;
  int16_t Left, Right, Lines;  // the box runs from y 14 to 13 x Lines + 27
  int16_t InsideX1;            // a click is inside when InsideX1 < x < Right, 14 < y < bottom
  void (*WriteTexts)();
};

void WriteHelp() {
  static const char* const lines[6] = {
      "ESC = Växlar mellan huvudmeny och pussel.",
      "TAB = Växlar mellan hel bild och pusselbild.",
      "Flytta pusselbitarna med piltangenterna eller med musen,",
      "markera med ENTER eller mustangent.",
      "MIRAKO kan läsa in bilder som är sparade i EGA Paint- och",
      "PCX-format.",
  };
  SetTextStyle(DefaultFont, HorizDir, 1);
  for (int i = 0; i < 6; ++i) OutTextXY(24, static_cast<int16_t>(24 + 13 * i), Cp437(lines[i]));
}

void WriteAbout() {
  SetTextStyle(TriplexFont, HorizDir, 6);
  OutTextXY(177, 8, "M I R A K O");
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(285, 69, "Version ");
  OutTextXY(349, 69, "1.00");
}

// The about panel's inside test starts one pixel left of its box.
constexpr Panel HelpDef{59, 10, 105, "F1 - HJÄLP", 10, 493, 6, 10, WriteHelp};
constexpr Panel AboutDef{62, 426, 500, "F4 - OM", 165, 500, 7, 164, WriteAbout};

void Hide() {
  if (Mouse.MousePresent) HidePointer(Mouse.PointerX, Mouse.PointerY);
}
void Show() {
  if (Mouse.MousePresent) ShowPointer(Mouse.PointerX, Mouse.PointerY, ArrowShape);
}

void RunPanel(const Panel& p, MenuKeyPair& MenuKey) {
  const auto bottom = static_cast<int16_t>(13 * p.Lines + 27);
  const std::string title = Cp437(p.Title);

  Hide();
  SavedArea saved(p.Left, 14, p.Right, bottom);
  DrawMenuTitle(p.TabX1, p.TabX2, 0, 15, title);
  DrawPanelFrame(p.Left, 14, p.Right, p.Lines);
  p.WriteTexts();
  MenuKey.Scan = 255;
  Show();

  for (;;) {
    if (KeyPressed()) {
      MenuKey.Ch = ReadKey();
      if (MenuKey.Ch == 0) MenuKey.Scan = ReadKey();
    }
    if (Mouse.MousePresent) FollowPointer();
    if (Mouse.MousePresent && MouseButtonDown(1)) {
      while (MouseButtonDown(1)) {
      }
      int16_t x = Mouse.PointerX, y = Mouse.PointerY;
      if (!(x > p.InsideX1 && x < p.Right && y > 14 && y < bottom)) MenuKey.Ch = 27;
      // A title is outside the panel too; the title wins.
      if (uint8_t t = TitleAt(x, y)) MenuKey = {0, t};
    }
    if (Mouse.MousePresent && MouseButtonDown(2)) {
      while (MouseButtonDown(2)) {
      }
      MenuKey.Ch = 27;
    }
    uint8_t s = MenuKey.Scan;
    if (MenuKey.Ch == 27 || MenuKey.Ch == 13 || (s >= 59 && s <= 62) || s == 75 || s == 77) break;
  }

  if (MenuKey.Ch == 27) MenuKey.Ch = 255;
  if (MenuKey.Scan == p.Key)
    MenuKey.Scan = 255;
  else if (MenuKey.Scan == 75 || MenuKey.Scan == 77)
    MenuKey.Scan = NeighbourOf(p.Key, MenuKey.Scan);

  Hide();
  DrawMenuTitle(p.TabX1, p.TabX2, 15, 0, title);
  saved.PutBack(p.Left, 14);
  Show();
}

}  // namespace

void HelpPanel(MenuKeyPair& MenuKey) { RunPanel(HelpDef, MenuKey); }
void AboutPanel(MenuKeyPair& MenuKey) { RunPanel(AboutDef, MenuKey); }
