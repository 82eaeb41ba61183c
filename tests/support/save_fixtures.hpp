// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Whole games through the script runner for the saved-puzzle and level-menu tests: the key and
// click roads through the menus, the message box as it should look, and MIRAKO.SAV's lines.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/script/script_host.hpp"

// Keyboard roads, for a folder with one picture. Each ends where its name says.
std::string TitleToLevel(int level);    // title, picture 1, level: in play
extern const char* const SaveFromPlay;  // ESC, F3, 6, ENTER: the menu bar open
extern const char* const LoadFromPlay;  // ESC, F3, 5, ENTER
extern const char* const QuitFromMenu;  // F3, 7, ENTER: the program ends

// Whether the snap shows the message box with these lines (code page 437) as ShowMessage
// lays it out. Draws the expected box into display memory: call after the state checks.
bool MessageShown(const ScriptSnap& snap, std::string_view line1, std::string_view line2);
// The snap taken by the script command "snap FILE".
const ScriptSnap* SnapNamed(const ScriptResult& result, const std::string& file);
// Whether two snaps show the same colour indices.
bool SameIndices(const ScriptSnap& a, const ScriptSnap& b);

std::vector<int16_t> BoardNumbers();  // slot 1 first
// Clicks that swap every piece home with the mouse (cells in the pointer's range).
std::string SolveByClicksScript();

// Text split at CR LF; MIRAKO.SAV split so.
std::vector<std::string> SplitCrLf(const std::string& text);
std::vector<std::string> SaveFileLines();
