// Placeholder.
#include "pictures/pcx.hpp"

PcxResult ReadPcx(std::string_view) { return PcxUnreadable; }
