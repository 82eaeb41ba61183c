// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The menus' test stage: graphics entered as at start-up, page 1 active and shown over a
// backdrop, the mouse set up when the run has one; and what tests look for on it afterwards.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/script/script_host.hpp"
#include "support/picture_fixtures.hpp"

// Noise on page 1 (any pixel put back wrongly shows), another noise on page 0.
void EnterMenuStage();
// A backdrop of one colour on page 1, for tests that look for the yellow pointer.
void EnterMenuStage(uint8_t flatColour);

ScriptOptions MenuOptions(bool mouse);

// Both pages of all four planes.
using DisplayBytes = std::vector<uint8_t>;
DisplayBytes CopyDisplay();
// Empty when equal, else where the first difference is.
std::string DisplayDifference(const DisplayBytes& before, const DisplayBytes& after);

// A page as it is now, in the form of a snap (colour indices only). After a run that ended with
// the script, this is the screen at the program's last wait: a snap at the end of the script
// without the cost of one.
ScriptSnap SnapNow(int page = 1);

// The menu whose title tab is drawn open (black) in the snap: its scan code, 0 for none,
// -1 for more than one.
int OpenTab(const ScriptSnap& snap);
// The same on the visible page now.
int OpenTabNow();

// While on, every idle point of a script run notes the open tab; TabsSeen gives the notes with
// repeats folded: the menus in the order the player saw them, 0 for the bare bar.
void RecordTabsAtIdle(bool on);
std::vector<int> TabsSeen();

// Pixels of a colour in a rectangle of a snap (corners included).
int CountSnap(const ScriptSnap& snap, int x1, int y1, int x2, int y2, uint8_t colour);
// Whether a snap differs from page indices anywhere in the rectangle.
bool SnapDiffers(const ScriptSnap& snap, const PictureIndices& page, int x1, int y1, int x2,
                 int y2);
