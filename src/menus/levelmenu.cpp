// Placeholder.
#include "menus/levelmenu.hpp"

const char* const LevelItems[7] = {"", "", "", "", "", "", ""};
void LevelMenu(MenuKeyPair&) {}
