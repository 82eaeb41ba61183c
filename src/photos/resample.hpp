// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Resampling to 640 x 350 in linear light, fed one source row at a time: a decoder hands over
// each row as it is decoded and never has to hold the whole picture.
#pragma once
#include <cstdint>
#include <vector>

#include "photos/convert_image.hpp"

class EgaResampler {
 public:
  // A source of width x height pixels (both at least 1) shown as 640 x 350 the given way.
  EgaResampler(int width, int height, ConvertFitMode fit);

  // The source rows and columns the picture shows; the others may be skipped by the decoder.
  int FirstRow() const { return FirstRow_; }
  int LastRow() const { return LastRow_; }
  int FirstColumn() const { return FirstColumn_; }
  int LastColumn() const { return LastColumn_; }

  // Row y of the source, 3 bytes of sRGB a pixel, starting at column x0 (x0 <= FirstColumn()
  // and the row reaching past LastColumn()). Rows come in rising order; rows outside
  // FirstRow()..LastRow() are ignored.
  void AddRow(int y, const uint8_t* rgb, int x0 = 0);

  // The 640 x 350 linear-light picture; rows never added count as black.
  std::vector<float> Finish();

 private:
  struct Taps {
    std::vector<int> First, Count, Offset;
    std::vector<float> Weights;
    int Lowest = 0, Highest = -1;  // source range actually read
  };
  static Taps MakeTaps(int outCount, int srcCount, double start, double step, bool blackOutside);

  int Width_, Height_;
  bool Exact_ = false;  // a 640 x 350 source is taken as already EGA-shaped and only linearised
  int FirstRow_ = 0, LastRow_ = -1, FirstColumn_ = 0, LastColumn_ = -1;
  Taps Tx_, Ty_;
  // For each source row from FirstRow_: the output rows it feeds and the weights, rising.
  std::vector<int> FeedStart_, FeedRow_;
  std::vector<float> FeedWeight_;
  std::vector<float> Line_, Mid_, Out_;
};
