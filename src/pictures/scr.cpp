// Placeholder.
#include "pictures/scr.hpp"

uint16_t ReadScr(std::string_view, uint16_t) { return ScrCannotOpen; }
