// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The start-up sequence, the graphics screen and the title.
#include "frame/frame.hpp"

#include "frame/exit.hpp"
#include "frame/wait.hpp"
#include "menus/mainmenu.hpp"
#include "menus/menubar.hpp"
#include "menus/picturemenu.hpp"
#include "pictures/picture.hpp"
#include "platform/cp437.hpp"
#include "platform/graphics.hpp"
#include "platform/keyboard.hpp"
#include "platform/memory.hpp"
#include "platform/platform.hpp"
#include "platform/program.hpp"
#include "platform/textscreen.hpp"
#include "pointer/pointer.hpp"
#include "puzzle/board.hpp"
#include "puzzle/play.hpp"

// Carries the program from text mode into the graphics game and back out. RunMirako and
// ResumeMirako share one start-up, which registers the driver and fonts before InitScreen opens
// the graphics mode and gives the menu bar, play and game state their starting values. Both then
// run the main menu loop followed by the play loop. Control leaves through Halt, either in
// InitScreen when no EGA or VGA is detected or in ExitProgram, installed as the quit handler.
void InitScreen() {
  ClrScr();
  int16_t driver = Detect, mode = 0;
  DetectGraph(driver, mode);
  bool accepted = (driver == EGA && mode > 0) || (driver == VGA && mode > 0);
  if (!accepted) {
    WriteLine(Cp437("MIRAKO behöver grafikkort för EGA eller VGA för att kunna köras."));
    Halt(0);
  }
  // A VGA runs in the same two-page EGA mode.
  driver = EGA;
  mode = EGAHi;
  InitGraph(driver, mode, "");
  // Both corners count, so this is a strip of 640 x 14 pixels. The size depends on the graphics
  // mode, hence after InitGraph.
  MenuBar.MenuBarSaveSize = ImageSize(0, 0, 639, 13);
  if (!MenuBar.MenuBarSave) MenuBar.MenuBarSave = GetMem(MenuBar.MenuBarSaveSize);
  Play.LastKey = 255;
  Game.BoardEmpty = true;
  Game.PictureLoaded = false;
  Game.PieceCount = 0;
  Game.LevelChosen = Game.PuzzleReady = Game.GameLoaded = Game.LoadFailed = false;
}

void TitleScreen() {
  // Page 0 stays on view while page 1 is drawn, so the title appears complete when the visual page
  // changes.
  SetVisualPage(0);
  SetActivePage(1);
  ClearDevice();
  SetColor(15);
  Rectangle(0, 0, GetMaxX(), GetMaxY());
  SetTextStyle(TriplexFont, HorizDir, 14);
  SetColor(12);
  const char name[] = "MIRAKO";
  // One letter at a time, 90 pixels apart: x runs from 65 to 515.
  for (int i = 0; i < 6; ++i) {
    OutTextXY(static_cast<int16_t>(65 + 90 * i), 10, std::string_view(&name[i], 1));
  }
  SetTextStyle(SmallFont, HorizDir, 6);
  SetColor(15);
  OutTextXY(255, 160, "Version ");
  OutTextXY(331, 160, "1.00");
  SetBkColor(1);
  SetVisualPage(1);
  WaitKeyOrClick();
  ClearDevice();
  GraphDefaults();
}

namespace {
// One key, both bytes of an extended key.
void DiscardKey() {
  // An extended key arrives as 0 and then its scan code; left unread, the second byte would count
  // as another key.
  if (ReadKey() == 0) ReadKey();
}
}  // namespace

void WaitKeyOrClick() {
  if (!Mouse.MousePresent) {
    DiscardKey();
    return;
  }
  for (;;) {
    if (MouseButtonDown(1)) {
      // Returns only after the release, so the next screen does not see the same press.
      while (MouseButtonDown(1)) {
      }
      return;
    }
    if (MouseButtonDown(2)) {
      while (MouseButtonDown(2)) {
      }
      return;
    }
    if (KeyPressed()) {
      DiscardKey();
      return;
    }
  }
}

void ExitProgram() {
  ClearDevice();
  GraphDefaults();
  CloseGraph();
  TextBackground(0);
  // Colours come before ClrScr, which clears with the current attributes: light grey on black.
  TextColor(7);
  ClrScr();
  WriteText(Cp437("Tack för att du har spelat MIRAKO version "));
  WriteText("1.00");
  WriteLine(".");
  Halt(0);
}

namespace {
void StartUp() {
  SetQuitHandler(ExitProgram);
  if (RegisterBGIdriver(EgaVgaDriverProc) < 0) WriteText("Fel");
  if (RegisterBGIfont(TriplexFontProc) < 0) WriteText("Fel");
  if (RegisterBGIfont(SmallFontProc) < 0) WriteText("Fel");
  InitScreen();
  InitMouse();
}
}  // namespace

void RunMirako() {
  StartUp();
  TitleScreen();
  MainMenuLoop();
  PlayLoop();
}

void ResumeMirako(bool (*resume)()) {
  StartUp();
  // The screen as the title leaves it.
  SetActivePage(1);
  ClearDevice();
  GraphDefaults();
  SetVisualPage(1);
  // A false result skips straight to the menus.
  if (resume()) ResumePlayLoop();
  SetActivePage(1);
  MainMenuLoop();
  PlayLoop();
}

bool NoPictureFound() {
  // A scan leaves its pattern behind; before the first there is none.
  return !PictureList.SearchPattern.empty() && PictureList.PictureCount == 0;
}

void ResetAllState() {
  ResetGameState();
  ResetPlayState();
  ResetMouseState();
  ResetPictureState();
  ResetPictureListState();
  ResetMenuBarState();
  PlatformReset();
}
