// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The saved-puzzle file's bytes: what SavePuzzle writes and what LoadPuzzle accepts or refuses.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "savefile/savefile.hpp"
#include "support/save_fixtures.hpp"

namespace {

// A puzzle of the given grid whose slots hold the pieces in reverse order.
SavedPuzzle ReversedPuzzle(int16_t cols, int16_t rows, std::string name = "BILD",
                           std::string kind = "PCX") {
  SavedPuzzle p;
  p.PictureName = std::move(name);
  p.PictureKind = std::move(kind);
  p.GridCols = cols;
  p.GridRows = rows;
  // Integer division, so the cells fill the 640 x 350 screen only when the grid divides it evenly:
  // 8 x 5 gives 80 x 70, while 3 columns would give 213 and cover 639 pixels.
  p.CellWidth = static_cast<int16_t>(640 / cols);
  p.CellHeight = static_cast<int16_t>(350 / rows);
  p.PieceCount = static_cast<int16_t>(cols * rows);
  // Slots count from 1. On an 8 x 5 board slot 1 gets 40 + 1 - 1 = 40 and slot 40 gets 1, so each
  // number from 1 to the count occurs exactly once and the board is valid.
  for (int s = 1; s <= p.PieceCount; ++s) p.Numbers[s] = static_cast<int16_t>(p.PieceCount + 1 - s);
  return p;
}

std::vector<std::string> Lines(const std::string& text) { return SplitCrLf(text); }

// Puts eol between lines and none after the last, as in the written file; a test that wants a
// final line end appends it itself.
std::string Join(const std::vector<std::string>& lines, const char* eol = "\r\n") {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += eol;
    text += lines[i];
  }
  return text;
}

// The valid 8 x 5 file that most tests start from and damage. Split into lines, index 0 is the
// name, 1 the kind, 2 the rows, 3 the columns, 4 and 5 the cell's width and height, and 6 to 45
// the numbers of slots 1 to 40.
std::string Level1Text() { return SavedPuzzleText(ReversedPuzzle(8, 5)); }

// For tests that look only at the fault; the puzzle parsed into is thrown away.
SaveFault Parse(const std::string& text) {
  SavedPuzzle p;
  return ParseSavedPuzzle(text, p);
}

}  // namespace

TEST(SavedPuzzleText, Level1IsByteForByteTheLayout) {
  // Rows come before columns in the file, the reverse of ReversedPuzzle's arguments: 5, then 8.
  std::string expected = "BILD\r\nPCX\r\n5\r\n8\r\n80\r\n70";
  for (int s = 40; s >= 1; --s) expected += "\r\n" + std::to_string(s);
  EXPECT_EQ(Level1Text(), expected);  // no line end after the last number
}

TEST(SavedPuzzleText, EveryLevelHasItsHeaderAndLineCount) {
  struct Case {
    int16_t cols, rows;
    std::vector<std::string> header;
    // Six header lines and one line per slot: 20 x 14 = 280 pieces make 286.
    size_t lines;
  };
  const Case cases[] = {{8, 5, {"5", "8", "80", "70"}, 46},
                        {10, 7, {"7", "10", "64", "50"}, 76},
                        {20, 14, {"14", "20", "32", "25"}, 286},
                        {32, 25, {"25", "32", "20", "14"}, 806}};
  for (const Case& c : cases) {
    SavedPuzzle written = ReversedPuzzle(c.cols, c.rows, "X", "SCR");
    std::string text = SavedPuzzleText(written);
    std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), c.lines) << c.cols;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 6), c.header);

    SavedPuzzle read;
    ASSERT_EQ(ParseSavedPuzzle(text, read), SaveFault::None) << c.cols;
    EXPECT_EQ(read.PictureName, "X");
    EXPECT_EQ(read.PictureKind, "SCR");
    EXPECT_EQ(read.GridCols, c.cols);
    EXPECT_EQ(read.GridRows, c.rows);
    EXPECT_EQ(read.PieceCount, c.cols * c.rows);
    // ASSERT ends the test at the first wrong slot; a shifted board would otherwise report up to
    // 800 failures.
    for (int s = 1; s <= read.PieceCount; ++s) ASSERT_EQ(read.Numbers[s], written.Numbers[s]);
  }
}

TEST(ParseSavedPuzzle, AcceptsWhatATextFileReaderWouldReadAlike) {
  std::string base = Level1Text();
  std::vector<std::string> lines = Lines(base);
  std::vector<std::string> padded = lines;
  padded[2] = " 5";
  padded[45] = "1 \t";
  std::vector<std::string> plus = lines;
  plus[6] = "+40";
  plus[7] = "039";
  const std::pair<const char*, std::string> cases[] = {
      {"one CR LF after the last number", base + "\r\n"},
      {"one LF after the last number", base + "\n"},
      {"LF line ends", Join(lines, "\n")},
      {"CR line ends", Join(lines, "\r")},
      {"an end-of-file byte and anything after it", base + "\x1A" + "junk\r\n\r\n"},
      {"blanks around numbers", Join(padded)},
      {"sign and leading zero", Join(plus)},
  };
  for (const auto& [what, text] : cases) {
    // A fresh puzzle for each case, so that values read from an earlier text cannot satisfy the
    // checks.
    SavedPuzzle p;
    ASSERT_EQ(ParseSavedPuzzle(text, p), SaveFault::None) << what;
    EXPECT_EQ(p.PieceCount, 40) << what;
    EXPECT_EQ(p.Numbers[1], 40) << what;
    EXPECT_EQ(p.Numbers[40], 1) << what;
  }
}

TEST(ParseSavedPuzzle, KeepsEightyCharactersOfTheTextLines) {
  std::vector<std::string> lines = Lines(Level1Text());
  // 84 characters: the last four are dropped and the file is still accepted, rather than refused
  // as a bad name.
  lines[0] = std::string(80, 'A') + "REST";
  SavedPuzzle p;
  ASSERT_EQ(ParseSavedPuzzle(Join(lines), p), SaveFault::None);
  EXPECT_EQ(p.PictureName, std::string(80, 'A'));
}

TEST(ParseSavedPuzzle, AcceptsAnyGridThatTilesTheScreen) {
  // Not one of the four levels, but every cell is whole and the board covers the screen.
  SavedPuzzle p;
  // Cells of 320 x 350 with 2 pieces here, and of 40 x 14 with 400 pieces below.
  EXPECT_EQ(ParseSavedPuzzle(SavedPuzzleText(ReversedPuzzle(2, 1)), p), SaveFault::None);
  EXPECT_EQ(ParseSavedPuzzle(SavedPuzzleText(ReversedPuzzle(16, 25)), p), SaveFault::None);
}

TEST(ParseSavedPuzzle, RefusesEverythingThatIsNoPuzzle) {
  const std::vector<std::string> good = Lines(Level1Text());
  // Replaces one line in a copy of the good file, so the fault reported can come only from that
  // line. Index 6 is slot 1 and index 45 is slot 40.
  auto with = [&](size_t line, std::string value) {
    std::vector<std::string> l = good;
    l[line] = std::move(value);
    return Join(l);
  };
  // Takes its values in file order, rows first. The 40 slot lines stay as they are, so a 1 x 1
  // grid also has the wrong number of slots; expecting BadGrid fixes that the grid is judged
  // before the count.
  auto grid = [&](const char* rows, const char* cols, const char* w, const char* h) {
    std::vector<std::string> l = good;
    l[2] = rows;
    l[3] = cols;
    l[4] = w;
    l[5] = h;
    return Join(l);
  };
  // 800 slots, the largest of the four levels. One line more is TooManySlots, whereas a 41st
  // number in the 40-piece file is only a CountMismatch.
  std::vector<std::string> level4 = Lines(SavedPuzzleText(ReversedPuzzle(32, 25)));
  // 39 numbers under a header that promises 40.
  std::vector<std::string> fewer(good.begin(), good.end() - 1);
  std::vector<std::string> swapped = good;
  // The count is right and every number lies within 1 to 40, which leaves the repetition as the
  // only fault.
  swapped[6] = "1";  // 1 is also in the last slot

  const std::pair<std::string, SaveFault> cases[] = {
      {"", SaveFault::TooShort},
      {"\r\n\r\n", SaveFault::TooShort},
      {Join({good.begin(), good.begin() + 6}), SaveFault::TooShort},
      {Join({good.begin(), good.begin() + 6}) + "\r\n", SaveFault::TooShort},
      {with(2, "fem"), SaveFault::NotANumber},
      {with(3, ""), SaveFault::NotANumber},
      {with(4, "80x"), SaveFault::NotANumber},
      {with(5, "7 0"), SaveFault::NotANumber},
      {with(6, "-"), SaveFault::NotANumber},
      {with(20, ""), SaveFault::NotANumber},
      {with(45, std::string("1\0", 2)), SaveFault::NotANumber},
      {with(2, "32768"), SaveFault::OutOfRange},
      {with(4, "-32769"), SaveFault::OutOfRange},
      {with(10, "123456789012345678901234567890"), SaveFault::OutOfRange},
      {with(0, ""), SaveFault::BadName},
      {with(0, "."), SaveFault::BadName},
      {with(0, ".."), SaveFault::BadName},
      {with(0, "../BILD"), SaveFault::BadName},
      {with(0, "/etc/passwd"), SaveFault::BadName},
      {with(0, "SUB\\BILD"), SaveFault::BadName},
      {with(0, "C:BILD"), SaveFault::BadName},
      {with(1, "pcx"), SaveFault::BadKind},
      {with(1, "BMP"), SaveFault::BadKind},
      {with(1, "PCX "), SaveFault::BadKind},
      {with(1, ""), SaveFault::BadKind},
      {grid("5", "8", "81", "70"), SaveFault::BadGrid},
      {grid("5", "8", "80", "69"), SaveFault::BadGrid},
      {grid("0", "8", "80", "70"), SaveFault::BadGrid},
      {grid("-5", "-8", "-80", "-70"), SaveFault::BadGrid},  // the products are right
      {grid("25", "40", "16", "14"), SaveFault::BadGrid},    // 1000 pieces
      {grid("1", "1", "640", "350"), SaveFault::BadGrid},    // a block too big for 16 bits
      {Join(level4) + "\r\n1", SaveFault::TooManySlots},
      {Join(fewer), SaveFault::CountMismatch},
      {Level1Text() + "\r\n41", SaveFault::CountMismatch},
      {Level1Text() + "\r\n\r\n", SaveFault::CountMismatch},  // an empty line is one more slot
      {with(6, "0"), SaveFault::BadNumber},
      {with(6, "41"), SaveFault::BadNumber},
      {with(6, "-1"), SaveFault::BadNumber},
      {Join(swapped), SaveFault::RepeatedNumber},
  };
  for (const auto& [text, fault] : cases) {
    // The message shows only the start of the text, since a case can run to more than 800 lines.
    EXPECT_EQ(Parse(text), fault) << "file:\n" << text.substr(0, 120);
  }
}

TEST(ParseSavedPuzzle, StopsCountingLinesOfAHugeFile) {
  std::string text = Level1Text();
  // Gives 20040 slots, which also repeat the number 1 and disagree with the header's 40. The
  // expected fault shows that the limit on slots is applied before either of those checks.
  for (int i = 0; i < 20000; ++i) text += "\r\n1";
  EXPECT_EQ(Parse(text), SaveFault::TooManySlots);
}
