// Placeholder.
#include "menus/message.hpp"
#include "menus/panels.hpp"

void ShowMessage(std::string_view, std::string_view) {}
void HelpPanel(MenuKeyPair&) {}
void AboutPanel(MenuKeyPair&) {}
