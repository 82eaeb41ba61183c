// Placeholder.
#include "menus/listmenu.hpp"

void RunListMenu(int16_t, int16_t, int16_t, int16_t, std::vector<std::string>, int16_t& selection,
                 MenuKeyPair&) {
  selection = 0;
}
