// Placeholder start-up.
#include "frame/frame.hpp"

#include "frame/exit.hpp"
#include "frame/wait.hpp"
#include "menus/menubar.hpp"
#include "menus/picturemenu.hpp"
#include "pictures/picture.hpp"
#include "platform/platform.hpp"
#include "platform/program.hpp"
#include "platform/textscreen.hpp"
#include "platform/cp437.hpp"
#include "pointer/pointer.hpp"
#include "puzzle/board.hpp"
#include "puzzle/play.hpp"

void InitScreen() {}
void TitleScreen() {}
void WaitKeyOrClick() {}
void ExitProgram() {
  WriteLine(Cp437("Tack för att du har spelat MIRAKO version 1.00."));
  Halt(0);
}
void RunMirako() { ExitProgram(); }
void ResetAllState() {
  ResetGameState();
  ResetPlayState();
  ResetMouseState();
  ResetPictureState();
  ResetPictureListState();
  ResetMenuBarState();
  PlatformReset();
}
