// The PCX reader: a 640 x 350, 16-colour picture decoded straight into page 0.
#pragma once
#include <string_view>

enum PcxResult { PcxLoaded, PcxNotEga, PcxUnreadable };
PcxResult ReadPcx(std::string_view name);  // opens name + ".PCX"
