// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The level menu (F3): a new game at one of the four levels, load, save, quit.
#include "menus/levelmenu.hpp"

#include <string>
#include <vector>

#include "frame/exit.hpp"
#include "menus/listmenu.hpp"
#include "menus/menubar.hpp"
#include "menus/saved_area.hpp"
#include "platform/cp437.hpp"
#include "platform/graphics.hpp"
#include "pointer/pointer.hpp"
#include "puzzle/board.hpp"
#include "puzzle/cutting.hpp"
#include "savefile/savefile.hpp"

const char* const LevelItems[7] = {
    "1. Lätt    -  40 bitar", "2. Svår    -  70 bitar", "3. Svårare - 280 bitar",
    "4. Svårast - 800 bitar", "5. Ladda sparat pussel", "6. Spara pussel       ",
    "7. Avsluta            ",
};

namespace {

constexpr int16_t PanelLeft = 244, PanelTop = 14, PanelRight = 447, PanelBottom = 118;
constexpr int16_t ItemCount = 7;
constexpr int16_t TabX1 = 244, TabX2 = 414;
constexpr uint8_t OwnKey = 61, LeftArrow = 75, RightArrow = 77;

void Hide() {
  if (Mouse.MousePresent) HidePointer(Mouse.PointerX, Mouse.PointerY);
}
void Show() {
  if (Mouse.MousePresent) ShowPointer(Mouse.PointerX, Mouse.PointerY, ArrowShape);
}

const std::string& Title() {
  static const std::string title = Cp437("F3 - SVÅRIGHETSGRAD");
  return title;
}

// Puts the tab back to the bar's look and the area under the panel back on screen.
void ClosePanel(SavedArea& panel) {
  DrawMenuTitle(TabX1, TabX2, 15, 0, Title());
  panel.PutBack(PanelLeft, PanelTop);
}

}  // namespace

void LevelMenu(MenuKeyPair& MenuKey) {
  Hide();
  SavedArea panel(PanelLeft, PanelTop, PanelRight, PanelBottom);
  DrawMenuTitle(TabX1, TabX2, 0, 15, Title());
  DrawPanelFrame(PanelLeft, PanelTop, PanelRight, ItemCount);
  std::vector<std::string> items;
  SetColor(0);
  for (int16_t i = 1; i <= ItemCount; ++i) {
    items.push_back(Cp437(LevelItems[i - 1]));
    OutTextXY(259, static_cast<int16_t>(13 * i + 11), items.back());
  }
  Show();

  int16_t selection = 1;
  RunListMenu(PanelLeft, PanelTop, PanelRight, ItemCount, items, selection, MenuKey);
  Hide();

  if (MenuKey.Scan == OwnKey) {
    MenuKey.Scan = 255;
  } else if (MenuKey.Scan == LeftArrow) {
    MenuKey.Scan = 60;
  } else if (MenuKey.Scan == RightArrow) {
    MenuKey.Scan = 62;
  }

  switch (selection) {
    case 1:
    case 2:
    case 3:
    case 4:
      Game.GridCols = Levels[selection - 1].Cols;
      Game.GridRows = Levels[selection - 1].Rows;
      Game.LevelChosen = true;
      break;
    case 5:
    case 6:
      // The screen is as it was before the menu opened when loading or saving starts.
      ClosePanel(panel);
      if (selection == 5) {
        LoadPuzzle();
      } else {
        SavePuzzle();
      }
      Show();
      return;
    case 7:
      ExitProgram();  // the program ends here; nothing is put back
    default:
      break;
  }

  // A level chosen without a picture is kept in the grid values but starts nothing.
  if (!Game.PictureLoaded) Game.LevelChosen = false;
  ClosePanel(panel);
  if (Game.LevelChosen) NewGame();
  Show();
}
