// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "support/menu_stage.hpp"

#include <algorithm>

#include "menus/menubar.hpp"
#include "platform/ega.hpp"
#include "platform/graphics.hpp"
#include "pointer/pointer.hpp"
#include "support/game_fixtures.hpp"

namespace {
// A page's four planes, packed once and copied in for every run.
using PagePlanes = std::vector<uint8_t>;

// Prepares display memory for menu runs and reads back what they leave there. Backdrops are drawn
// once, kept as packed planes in static storage and copied into both pages at each entry, before
// page 1 is made active and visible and the mouse is set up. An open menu is recognised from a few
// pixels of each title's tab, in a snap or on the visible page. An idle hook can collect these
// findings in a list that TabsSeen returns.
PagePlanes Pack(const PictureIndices& picture) {
  DrawPicturePage(0, picture);
  PagePlanes planes;
  for (int p = 0; p < EgaPlaneCount; ++p)
    planes.insert(planes.end(), &Ega.Planes[p][0], &Ega.Planes[p][EgaPageBytes]);
  return planes;
}

void Put(int page, const PagePlanes& planes) {
  for (int p = 0; p < EgaPlaneCount; ++p)
    std::copy_n(&planes[p * EgaPageBytes], EgaPageBytes, &Ega.Planes[p][EgaPageOffset[page]]);
  // The copy goes straight into the planes, so the serial is raised by hand, once for the page.
  ++Ega.DrawSerial;
}

void Enter(const PagePlanes& page1) {
  // Packed on the first entry only, and before either page is put in place, since packing draws
  // over page 0.
  static const PagePlanes page0 = Pack(NoisePicture(7));
  EnterGraphics();
  Put(0, page0);
  Put(1, page1);
  SetActivePage(1);
  SetVisualPage(1);
  InitMouse();
}
}  // namespace

void EnterMenuStage() {
  static const PagePlanes noise = Pack(NoisePicture(3));
  Enter(noise);
}

void EnterMenuStage(uint8_t flatColour) {
  static PagePlanes flat[16];
  // An empty entry marks a colour not packed yet. Only the low four bits count, so 17 shares the
  // backdrop of colour 1.
  if (flat[flatColour & 15].empty()) flat[flatColour & 15] = Pack(FlatPicture(flatColour & 15));
  Enter(flat[flatColour & 15]);
}

ScriptOptions MenuOptions(bool mouse) {
  ScriptOptions o;
  o.NoMouse = !mouse;
  return o;
}

DisplayBytes CopyDisplay() {
  DisplayBytes out;
  out.reserve(EgaPlaneCount * 2 * EgaPageBytes);
  // Plane by plane, page 0 before page 1. DisplayDifference divides an offset back up in this
  // order, so the two must change together.
  for (int p = 0; p < EgaPlaneCount; ++p)
    for (int page = 0; page < 2; ++page) {
      const uint8_t* from = &Ega.Planes[p][EgaPageOffset[page]];
      out.insert(out.end(), from, from + EgaPageBytes);
    }
  return out;
}

std::string DisplayDifference(const DisplayBytes& before, const DisplayBytes& after) {
  if (before.size() != after.size()) return "sizes differ";
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    size_t plane = i / (2 * EgaPageBytes), rest = i % (2 * EgaPageBytes);
    size_t page = rest / EgaPageBytes, off = rest % EgaPageBytes;
    // A byte holds eight pixels, so x is given as a range: with 80 bytes a line, offset 165 is x
    // 40..47, y 2.
    return "plane " + std::to_string(plane) + " page " + std::to_string(page) + " at x " +
           std::to_string(off % EgaBytesPerLine * 8) + ".." +
           std::to_string(off % EgaBytesPerLine * 8 + 7) + " y " +
           std::to_string(off / EgaBytesPerLine);
  }
  return {};
}

ScriptSnap SnapNow(int page) {
  ScriptSnap s;
  s.Page = s.ShownPage = page;
  s.Indices = PageIndices(page);
  return s;
}

int OpenTab(const ScriptSnap& snap) {
  int found = 0;
  for (const MenuTitle& t : MenuTitles) {
    // The tab's first column and the bar below the text are black only while it is open.
    bool open =
        snap.Index(t.TabX1, 1) == 0 && snap.Index(t.TabX1, 12) == 0 && snap.Index(t.TabX2, 1) == 0;
    // A second open tab turns the result into -1. That is not zero either, so a third one leaves
    // it at -1.
    if (open) found = found ? -1 : t.Key;
  }
  return found;
}

int OpenTabNow() {
  ScriptSnap s;
  // Only the points that OpenTab samples are filled in below. If it comes to read another, add it
  // here too: a pixel left at 0 would pass for black.
  s.Indices.assign(static_cast<size_t>(EgaWidth) * EgaHeight, 0);
  for (const MenuTitle& t : MenuTitles)
    for (int x : {t.TabX1, t.TabX2})
      for (int y : {1, 12}) s.Indices[y * EgaWidth + x] = EgaPixel(Ega.VisualPage & 1, x, y);
  return OpenTab(s);
}

namespace {
std::vector<int> g_tabs;
void NoteTab() {
  int tab = OpenTabNow();
  // Stores changes only: idle points that give 0, 0, 59, 59, 0 leave 0, 59, 0.
  if (g_tabs.empty() || g_tabs.back() != tab) g_tabs.push_back(tab);
}
}  // namespace

void RecordTabsAtIdle(bool on) {
  // Switching off clears the notes as well, so read TabsSeen before that.
  g_tabs.clear();
  SetScriptIdleHook(on ? NoteTab : nullptr);
}

std::vector<int> TabsSeen() { return g_tabs; }

int CountSnap(const ScriptSnap& snap, int x1, int y1, int x2, int y2, uint8_t colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += snap.Index(x, y) == colour;
  return n;
}

bool SnapDiffers(const ScriptSnap& snap, const PictureIndices& page, int x1, int y1, int x2,
                 int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (snap.Index(x, y) != page[static_cast<size_t>(y) * EgaWidth + x]) return true;
  return false;
}
