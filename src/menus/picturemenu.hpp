// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The picture menu (F2) and the directory scan.
#pragma once
#include <cstdint>
#include <string>

#include "menus/menukey.hpp"

constexpr int MaxListed = 256;
constexpr int MaxPictures = 23;

struct PictureListState {
  std::string SearchPattern;
  std::string PictureNames[MaxListed + 1];  // 1-based
  std::string PictureExts[MaxListed + 1];
  int16_t PictureCount;
  // A picture given to the game as it started (its host name): the main-menu loop opens the
  // picture menu at once, with this picture highlighted, the first time it runs.
  std::string WantedPicture;
};
extern PictureListState PictureList;

void PictureMenu(MenuKeyPair& MenuKey);
void ScanPictures();
// Whether the picture menu, scanning the current folder afresh, lists the entry of this host name
// among the pictures it shows (it shows only the first MaxPictures names in order).
bool PictureMenuLists(const std::string& hostName);
void ListDirectory(std::string& pattern, std::string* names, std::string* exts, int16_t& count);
void ResetPictureListState();
