// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The order of an SCR palette, for the colours the game draws with over every picture: the menus'
// black and white must read, the board's cursor frame and the pointer must stand out from the
// picture. Internal to src/photos.
#pragma once
#include <cstdint>
#include <vector>

namespace photos {

// Whether the darkest and the brightest of colours (EGA values) make text the menus can show.
bool Readable(const std::vector<int>& colours);

// Where the board's cursor frame goes: 3-pixel lines just inside each cell. At 800 pieces
// (32 x 25 cells) they run closest together and a colour's large areas hide most of a frame.
// For each cell, how many of a sample of its frame's pixels show each EGA colour: the nearest
// of the palette's colours, or without a palette the nearest of all 64.
constexpr int kFrameCols = 32, kFrameRows = 25;
struct FrameSamples {
  std::vector<uint16_t> Count;  // cell * 64 + EGA colour
  std::vector<int> Total;       // a cell's samples
};
// Without a palette (nullptr), the nearest of all 64.
FrameSamples SampleFrames(const float* linear, const std::vector<int>* palette);

// How well a colour makes the frame: whether it is more than one EGA step (a third of a
// channel's range) from each of the colours that together cover half the frames, then the
// largest share of one frame lying on colours within a step of it, then the share over all.
struct FrameFit {
  bool ClearOfLargeAreas = false;
  double Worst = 1, Overall = 1;
  bool Good() const { return ClearOfLargeAreas && Worst <= 0.35; }
  bool operator<(const FrameFit& o) const {
    if (ClearOfLargeAreas != o.ClearOfLargeAreas) return ClearOfLargeAreas;
    return Worst != o.Worst ? Worst < o.Worst : Overall < o.Overall;
  }
};
FrameFit FrameFitOf(int frame, const FrameSamples& samples);

// Whether colour is one of the palette's, other than its darkest and its brightest.
bool BetweenEnds(std::vector<int> colours, int colour);

// The colour of the sampled palette, other than the darkest and the brightest, that makes the
// best frame.
int BestFrame(std::vector<int> colours, const FrameSamples& samples, FrameFit* fitOut = nullptr);

// The game draws over every picture with fixed colour numbers: the menus in 0 and 15, the
// board's cursor frame in 14, the pointer in 14 outlined in 8. The order of an SCR palette is
// free (every order shows the same picture), so it is chosen for them: 0 the darkest colour, 15
// the brightest, 14 the colour least like the picture's large areas, 8 the one that stands out
// most against 14, and the rest by brightness. The standard colours keep the standard order. A
// frame colour already chosen is passed in.
void ArrangePalette(std::vector<int> chosen, const float* linear, uint8_t palette[16],
                    int frameColour = -1);

}  // namespace photos
