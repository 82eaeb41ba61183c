// Placeholder.
#include "menus/mainmenu.hpp"
#include "menus/menubar.hpp"

MenuBarState MenuBar;
const MenuTitle MenuTitles[4] = {};
uint8_t TitleAt(int16_t, int16_t) { return 0; }
uint8_t NeighbourOf(uint8_t, uint8_t) { return 255; }
void DrawMenuBar() {}
void DrawMenuTitle(int16_t, int16_t, uint16_t, uint16_t, const std::string&) {}
void DrawPanelFrame(int16_t, int16_t, int16_t, int16_t) {}
void ResetMenuBarState() { MenuBar = MenuBarState{}; }
void MainMenuLoop() {}
