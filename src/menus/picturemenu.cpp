// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The picture menu (F2): the pictures of the current directory as a numbered list; a choice
// becomes the current picture and is loaded into page 0 with the bar over it.
#include "menus/picturemenu.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/exit.hpp"
#include "frame/wait.hpp"
#include "menus/listmenu.hpp"
#include "menus/menubar.hpp"
#include "menus/saved_area.hpp"
#include "pictures/picture.hpp"
#include "platform/cp437.hpp"
#include "platform/files.hpp"
#include "platform/graphics.hpp"
#include "pointer/pointer.hpp"
#include "puzzle/board.hpp"

PictureListState PictureList;

namespace {
constexpr int16_t Left = 118, Right = 242;
constexpr size_t MaxPattern = 79;
constexpr size_t MaxListedName = 12;
constexpr size_t MaxExt = 3;
constexpr size_t MaxItem = 25;
const char* const Title = "F2 - BILDVAL";

void Hide() {
  if (Mouse.MousePresent) HidePointer(Mouse.PointerX, Mouse.PointerY);
}
void Show() {
  if (Mouse.MousePresent) ShowPointer(Mouse.PointerX, Mouse.PointerY, ArrowShape);
}

std::string Cut(std::string s, size_t max) {
  if (s.size() > max) s.resize(max);
  return s;
}
}  // namespace

void ListDirectory(std::string& pattern, std::string* names, std::string* exts, int16_t& count) {
  pattern = Cut(FExpand(pattern), MaxPattern);
  if (pattern.empty() || pattern.back() != '\\') {
    uint8_t attr = 0;
    if (GetFAttr(pattern, attr) == 0 && (attr & faDirectory) != 0) pattern += '\\';
  }
  std::string dir, name, ext;
  FSplit(pattern, dir, name, ext);
  if (name.empty()) name = "*";
  if (ext.empty()) ext = ".*";
  pattern = dir + name + ext;

  std::vector<std::string> found;
  count = 0;
  SearchRec rec;
  int16_t status = FindFirst(pattern, faAnyFile, rec);
  while (status == 0 && count < MaxListed) {
    found.push_back(Cut(rec.Name, MaxListedName));
    ++count;
    status = FindNext(rec);
  }
  FindClose(rec);

  // Byte order on the whole name, so "AB.PCX" comes before "ABC.PCX" (the dot sorts first).
  std::sort(found.begin(), found.end());
  for (int16_t k = 1; k <= count; ++k) {
    const std::string& entry = found[static_cast<size_t>(k - 1)];
    size_t dot = entry.find('.');
    if (dot != std::string::npos && dot > 0) {
      names[k] = entry.substr(0, dot);
      exts[k] = Cut(entry.substr(dot + 1), MaxExt);
    } else {
      // No dot, or one in first place as in "." and "..".
      names[k] = entry;
      exts[k].clear();
    }
  }
}

void ScanPictures() {
  PictureListState& L = PictureList;
  L.SearchPattern = "*.*";
  L.PictureCount = 0;
  int16_t count = 0;
  ListDirectory(L.SearchPattern, L.PictureNames, L.PictureExts, count);
  int16_t kept = 0;
  for (int16_t k = 1; k <= count; ++k) {
    if (L.PictureExts[k] != "SCR" && L.PictureExts[k] != "PCX") continue;
    ++kept;
    if (kept != k) {
      L.PictureNames[kept] = L.PictureNames[k];
      L.PictureExts[kept] = L.PictureExts[k];
    }
  }
  L.PictureCount = std::min<int16_t>(kept, MaxPictures);
}

namespace {
// The item of the picture given at start (once), else the first.
int16_t WantedSelection() {
  std::string wanted;
  wanted.swap(PictureList.WantedPicture);
  for (int16_t k = 1; !wanted.empty() && k <= PictureList.PictureCount; ++k) {
    if (ResolveDosName(PictureList.PictureNames[k] + "." + PictureList.PictureExts[k]) == wanted)
      return k;
  }
  return 1;
}
}  // namespace

bool PictureMenuLists(const std::string& hostName) {
  ForgetFolder();
  ScanPictures();
  for (int16_t k = 1; k <= PictureList.PictureCount; ++k) {
    if (ResolveDosName(PictureList.PictureNames[k] + "." + PictureList.PictureExts[k]) == hostName)
      return true;
  }
  return false;
}

void PictureMenu(MenuKeyPair& MenuKey) {
  ScanPictures();
  const int16_t n = PictureList.PictureCount;
  const auto bottom = static_cast<int16_t>(13 * n + 27);

  Hide();
  SavedArea saved(Left, 14, Right, bottom);
  DrawMenuTitle(118, 232, 0, 15, Title);
  DrawPanelFrame(Left, 14, Right, n);
  SetColor(0);

  if (n == 0) {
    OutTextXY(133, 24, "INGA BILDFILER");
    OutTextXY(133, 37, Cp437("Tryck på ENTER"));
    WaitKeyOrClick();
    ExitProgram();  // the program ends here; nothing is put back
  }

  std::vector<std::string> items;
  int16_t itemX = n > 9 ? 141 : 133;
  for (int16_t i = 1; i <= n; ++i) {
    // Two-digit numbers start one character further left, so the units line up.
    if (i == 10) itemX = static_cast<int16_t>(itemX - 8);
    items.push_back(Cut(std::to_string(i) + ". " + PictureList.PictureNames[i], MaxItem));
    OutTextXY(itemX, static_cast<int16_t>(13 * i + 11), items.back());
  }
  Show();

  int16_t selection = WantedSelection();
  RunListMenu(Left, 14, Right, n, items, selection, MenuKey);
  Hide();

  if (MenuKey.Scan == 60)
    MenuKey.Scan = 255;
  else if (MenuKey.Scan == 75)
    MenuKey.Scan = 59;
  else if (MenuKey.Scan == 77)
    MenuKey.Scan = 61;

  DrawMenuTitle(118, 232, 15, 0, Title);
  if (selection == 0) {
    saved.PutBack(Left, 14);
  } else {
    Picture.PictureName = PictureList.PictureNames[selection];
    Picture.PictureKind = PictureList.PictureExts[selection];
    DiscardBoard(Game.PieceCount);
    // Page 1 is shown, black below its bar, while the picture loads into page 0.
    SetActivePage(1);
    SetViewPort(0, 14, 639, 349, false);
    ClearViewPort();
    SetVisualPage(1);
    SetActivePage(0);
    ClearViewPort();
    SetViewPort(0, 0, 639, 349, false);
    LoadCurrentPicture();
    DrawMenuBar();
    SetVisualPage(0);
    Game.BoardEmpty = true;
    Game.PuzzleReady = false;
    // Both pages were cleared below the bar: the saved area is not put back.
  }
  Show();
}

void ResetPictureListState() {
  PictureList.SearchPattern.clear();
  for (int k = 0; k <= MaxListed; ++k) {
    PictureList.PictureNames[k].clear();
    PictureList.PictureExts[k].clear();
  }
  PictureList.PictureCount = 0;
  PictureList.WantedPicture.clear();
}
