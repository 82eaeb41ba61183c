// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The menu bar, its title table, title tabs and panel frames, and the main-menu loop.
#pragma once
#include <cstdint>
#include <string>

#include "menus/menukey.hpp"

struct MenuBarState {
  uint8_t* MenuBarSave;  // the strip (0,0)-(639,13) under the bar; allocated once at start-up
  uint16_t MenuBarSaveSize;
  uint16_t MenuBarPage;  // the page the bar was drawn on, where the strip goes back
};
extern MenuBarState MenuBar;

struct MenuTitle {
  uint8_t Key;       // scan code of its F-key
  const char* Text;  // UTF-8 in the source; drawn as code page 437
  int16_t TextX;
  int16_t TabX1, TabX2;
  int16_t ClickX1, ClickX2;  // inclusive
};
extern const MenuTitle MenuTitles[4];

// The title under a click at (x, y): its scan code, or 0 for none.
uint8_t TitleAt(int16_t x, int16_t y);
// The scan code that the left (75) or right (77) arrow leads to from the menu with key own.
uint8_t NeighbourOf(uint8_t own, uint8_t arrow);

void DrawMenuBar();
// Puts the strip under the bar back on the page the bar was drawn on, whichever page is active.
void RemoveMenuBar();
// The title text in code page 437 (Cp437 of the table's Text).
void DrawMenuTitle(int16_t x1, int16_t x2, uint16_t fill, uint16_t text, const std::string& title);
void DrawPanelFrame(int16_t left, int16_t top, int16_t right, int16_t lines);
void ResetMenuBarState();
