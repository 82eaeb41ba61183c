// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The main-menu loop: the bar stays up and the four menus open by F-key, click or a request
// handed back by the menu before, until a puzzle can be played.
#include "menus/mainmenu.hpp"

#include "menus/levelmenu.hpp"
#include "menus/menubar.hpp"
#include "menus/menukey.hpp"
#include "menus/panels.hpp"
#include "menus/picturemenu.hpp"
#include "platform/graphics.hpp"
#include "platform/keyboard.hpp"
#include "pointer/pointer.hpp"
#include "puzzle/board.hpp"
#include "puzzle/play.hpp"

namespace {

void OpenMenu(uint8_t scan, MenuKeyPair& MenuKey) {
  switch (scan) {
    case 59:
      HelpPanel(MenuKey);
      break;
    case 60:
      PictureMenu(MenuKey);
      break;
    case 61:
      LevelMenu(MenuKey);
      break;
    case 62:
      AboutPanel(MenuKey);
      break;
    default:
      break;
  }
}

}  // namespace

bool MainMenuRunning = false;

void MainMenuLoop() {
  MenuKeyPair MenuKey{255, 255};
  // A picture given at start: its menu opens at once, as if F2 had been pressed.
  if (!PictureList.WantedPicture.empty()) MenuKey = {0, 60};
  MainMenuRunning = true;
  Play.LastKey = 255;
  Game.LoadFailed = false;
  Game.LevelChosen = false;
  Game.GameLoaded = false;
  DrawMenuBar();
  if (Mouse.MousePresent) ShowPointer(Mouse.PointerX, Mouse.PointerY, ArrowShape);

  for (;;) {
    if (KeyPressed()) MenuKey.Ch = ReadKey();

    // An extended key, or a menu's request for another: its scan code picks the menu.
    if (MenuKey.Ch == 0) {
      MenuKey.Ch = 255;
      if (KeyPressed()) MenuKey.Scan = ReadKey();
      OpenMenu(MenuKey.Scan, MenuKey);
    }

    if (Mouse.MousePresent && MouseButtonDown(1)) {
      while (MouseButtonDown(1)) {
      }
      // Each title is tested with the position as it is at its turn: a menu opened by an
      // earlier test may have been closed by a click on a title further right.
      for (const MenuTitle& t : MenuTitles) {
        if (TitleAt(Mouse.PointerX, Mouse.PointerY) == t.Key) {
          MenuKey.Ch = 255;
          OpenMenu(t.Key, MenuKey);
        }
      }
    }

    if (Mouse.MousePresent) FollowPointer();

    if (Mouse.MousePresent && MouseButtonDown(2)) {
      while (MouseButtonDown(2)) {
      }
      MenuKey.Ch = 27;
    }

    // ESC leaves only while there is a puzzle to go back to.
    if ((MenuKey.Ch == 27 || Game.LevelChosen || Game.GameLoaded) && Game.PictureLoaded &&
        Game.PuzzleReady)
      break;
  }

  MainMenuRunning = false;
  if (Mouse.MousePresent) HidePointer(Mouse.PointerX, Mouse.PointerY);
  // After a new game or a loaded puzzle the board has been redrawn under the bar.
  if (!Game.GameLoaded && !Game.LevelChosen) RemoveMenuBar();
  SetColor(14);
}
