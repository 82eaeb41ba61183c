// The two-line message box through which every failure is reported.
#pragma once
#include <string_view>

void ShowMessage(std::string_view line1, std::string_view line2);  // code page 437
