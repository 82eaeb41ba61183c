// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The current picture and its loading into page 0, with the two messages for a picture that
// cannot be used.
#include "pictures/picture.hpp"

#include <string>

#include "menus/message.hpp"
#include "pictures/pcx.hpp"
#include "pictures/scr.hpp"
#include "platform/cp437.hpp"
#include "platform/graphics.hpp"
#include "puzzle/board.hpp"

PictureState Picture;

namespace {
// A name too long for the box (one from a saved file) is shortened, so the sentence keeps its end.
std::string MissingLine() {
  const std::string head = "    Bilden ", tail = " finns ej!", more = "...";
  std::string name = Picture.PictureName;
  size_t room = MessageMaxChars - head.size() - tail.size();
  if (name.size() > room) name = name.substr(0, room - more.size()) + more;
  return head + name + tail;
}

// The box goes on page 1, the page being shown while a picture loads.
void ReportOnPage1(const std::string& line1) {
  SetActivePage(1);
  ShowMessage(line1, Cp437("Tryck på ENTER för att fortsätta."));
  SetActivePage(0);
}
}  // namespace

void LoadScrPicture() {
  SetActivePage(0);
  std::string line1 = MissingLine();
  Game.PictureLoaded = true;
  if (ReadScr(Picture.PictureName, 0) != ScrLoaded) {
    // A read failure after the open reads to the player as a missing file too.
    ReportOnPage1(line1);
    Game.LoadFailed = true;
    Game.PictureLoaded = false;
  }
}

void LoadPcxPicture() {
  Game.PictureLoaded = true;
  PcxResult result = ReadPcx(Picture.PictureName);
  if (result == PcxNotEga || result == PcxUnreadable) {
    ReportOnPage1(result == PcxNotEga ? Cp437("PCX-bilden är ej av EGA-format.") : MissingLine());
    Game.PictureLoaded = false;
    Game.LoadFailed = true;
  }
}

void LoadCurrentPicture() {
  if (Picture.PictureKind == "SCR")
    LoadScrPicture();
  else if (Picture.PictureKind == "PCX")
    LoadPcxPicture();
}

void ResetPictureState() { Picture = PictureState{}; }
