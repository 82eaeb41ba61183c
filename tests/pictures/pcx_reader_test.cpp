// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// ReadPcx: decoding into page 0, the header test and its open points, and malformed files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pictures/pcx.hpp"
#include "pictures/picture_files.hpp"
#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "support/pcx_walk.hpp"
#include "support/picture_fixtures.hpp"

namespace {
class PcxReader : public ::testing::Test {
 protected:
  void SetUp() override {
    EgaReset();
    FilesReset();
  }
  void TearDown() override { FilesReset(); }
  // Marks all of display memory so untouched bytes can be told from written ones.
  static void FillMemory(uint8_t value) {
    for (auto& plane : Ega.Planes) std::memset(plane, value, EgaPlaneSize);
  }
  static void ScramblePalette() {
    for (int i = 0; i < 16; ++i) Ega.Palette[i] = static_cast<uint8_t>(63 - i);
  }
  static void ExpectStandardPalette() {
    EXPECT_EQ(0, std::memcmp(Ega.Palette, StandardEgaPalette, 16));
  }
  PictureDir dir_;
};

std::vector<uint8_t> WithData(std::vector<uint8_t> header, const std::vector<uint8_t>& data) {
  header.insert(header.end(), data.begin(), data.end());
  return header;
}

void ExpectSameMemory(const EgaState& want) {
  for (int p = 0; p < 4; ++p) {
    for (uint32_t i = 0; i < EgaPlaneSize; ++i) {
      if (Ega.Planes[p][i] != want.Planes[p][i]) {
        ADD_FAILURE() << "plane " << p << " offset " << i << ": " << int{Ega.Planes[p][i]}
                      << " not " << int{want.Planes[p][i]};
        return;
      }
    }
  }
}
}  // namespace

TEST_F(PcxReader, DecodesEveryTestPictureIntoPageZeroInTheStandardPalette) {
  struct Case {
    const char* Name;
    PictureIndices Indices;
  };
  const Case cases[] = {{"MOSAIK", ColourfulPicture()},
                        {"FOTO", DitheredPicture()},
                        {"BRUS", NoisePicture(3)},
                        {"GRON", FlatPicture(2)}};
  for (const Case& c : cases) {
    FillMemory(0x5A);
    ScramblePalette();
    WritePcxPicture(c.Name, c.Indices);
    EXPECT_EQ(ReadPcx(c.Name), PcxLoaded) << c.Name;
    EXPECT_EQ(PageIndices(0), c.Indices) << c.Name;
    for (int p = 0; p < 4; ++p)
      EXPECT_EQ(Ega.Planes[p][0x8000], 0x5A) << "page 1 written: " << c.Name;
    ExpectStandardPalette();
  }
}

TEST_F(PcxReader, NamesAreMatchedWithoutRegardToCase) {
  WriteTestFile("sunset.pcx", PcxBytes(FlatPicture(4)));
  EXPECT_EQ(ReadPcx("SUNSET"), PcxLoaded);
  EXPECT_EQ(EgaPixel(0, 320, 175), 4);
}

TEST_F(PcxReader, RejectedAndMissingFilesLeavePageZeroAloneButSetTheStandardPalette) {
  // 640 x 480 with the rest of the file a valid picture.
  std::vector<uint8_t> tall = PcxBytes(FlatPicture(15));
  tall[10] = 479 & 0xFF;
  tall[11] = 479 >> 8;
  WriteTestFile("HOG.PCX", tall);
  FillMemory(0x33);
  auto before = std::make_unique<EgaState>(Ega);

  ScramblePalette();
  EXPECT_EQ(ReadPcx("HOG"), PcxNotEga);
  ExpectSameMemory(*before);
  ExpectStandardPalette();

  ScramblePalette();
  EXPECT_EQ(ReadPcx("SAKNAS"), PcxUnreadable);
  ExpectSameMemory(*before);
  ExpectStandardPalette();

  // A directory named like a picture cannot be opened as one.
  std::filesystem::create_directory("MAPP.PCX");
  EXPECT_EQ(ReadPcx("MAPP"), PcxUnreadable);
  ExpectSameMemory(*before);
}

TEST_F(PcxReader, CountByteRules) {
  std::vector<uint8_t> header = PcxHeader(349, 1, 80);
  // C0h: a run of nothing, its data byte consumed; C5h E1h: five E1h; C1h C0h: one C0h;
  // then a plain byte 3Fh.
  WriteTestFile("A.PCX", WithData(header, {0xC0, 0x77, 0xC5, 0xE1, 0xC1, 0xC0, 0x3F}));
  FillMemory(0);
  EXPECT_EQ(ReadPcx("A"), PcxLoaded);
  const uint8_t want[8] = {0xE1, 0xE1, 0xE1, 0xE1, 0xE1, 0xC0, 0x3F, 0x00};
  EXPECT_EQ(0, std::memcmp(Ega.Planes[0], want, 8));
  EXPECT_EQ(Ega.Planes[1][0], 0);  // one plane only: the others keep what they held
}

TEST_F(PcxReader, RunsCarryOnAcrossPlaneAndScanLines) {
  std::vector<uint8_t> data;
  // Plane 0 of line 0: 40 literal 11h, then a run of 63 22h: 40 in plane 0, 23 in plane 1.
  for (int i = 0; i < 40; ++i) data.push_back(0x11);
  data.insert(data.end(), {0xFF, 0x22});
  // Plane 1: 57 more bytes; then planes 2 and 3 and a run of 20 33h crossing into line 1.
  for (int i = 0; i < 57; ++i) data.push_back(0x01);
  for (int i = 0; i < 80 + 70; ++i) data.push_back(0x02);
  data.insert(data.end(), {0xD4, 0x33});
  WriteTestFile("KORS.PCX", WithData(PcxHeader(349, 4, 80), data));
  EXPECT_EQ(ReadPcx("KORS"), PcxLoaded);
  EXPECT_EQ(Ega.Planes[0][39], 0x11);
  EXPECT_EQ(Ega.Planes[0][40], 0x22);
  EXPECT_EQ(Ega.Planes[0][79], 0x22);
  EXPECT_EQ(Ega.Planes[1][0], 0x22);
  EXPECT_EQ(Ega.Planes[1][22], 0x22);
  EXPECT_EQ(Ega.Planes[1][23], 0x01);
  EXPECT_EQ(Ega.Planes[3][69], 0x02);
  EXPECT_EQ(Ega.Planes[3][70], 0x33);
  EXPECT_EQ(Ega.Planes[3][79], 0x33);
  EXPECT_EQ(Ega.Planes[0][80], 0x33);  // line 1, plane 0
  EXPECT_EQ(Ega.Planes[0][89], 0x33);
  EXPECT_EQ(Ega.Planes[0][90], 0x00);
}

TEST_F(PcxReader, AChunkBoundaryBetweenCountAndDataByteIsNoBoundaryAtAll) {
  // Byte 12,799 of the data (the last of the first chunk) is a count byte.
  std::vector<uint8_t> data;
  while (data.size() < 12799) data.push_back(0x01);
  data.insert(data.end(), {0xC3, 0xEE});
  while (data.size() < 112000 - 3 + 2) data.push_back(0x02);
  WriteTestFile("BIT.PCX", WithData(PcxHeader(349, 4, 80), data));
  EXPECT_EQ(ReadPcx("BIT"), PcxLoaded);
  // Byte 12,799 of the stream: line 39, plane 3, x 79 (12,799 = 39 * 320 + 3 * 80 + 79).
  EXPECT_EQ(Ega.Planes[3][39 * 80 + 78], 0x01);
  EXPECT_EQ(Ega.Planes[3][39 * 80 + 79], 0xEE);
  EXPECT_EQ(Ega.Planes[0][40 * 80 + 0], 0xEE);
  EXPECT_EQ(Ega.Planes[0][40 * 80 + 1], 0xEE);
  EXPECT_EQ(Ega.Planes[0][40 * 80 + 2], 0x02);
  EXPECT_EQ(Ega.Planes[3][27999], 0x02);
}

TEST_F(PcxReader, TheRunThatCompletesLine349IsWrittenWhole) {
  std::vector<uint8_t> data;
  for (int i = 0; i < 111999; ++i) data.push_back(0x01);
  data.insert(data.end(), {0xFF, 0x7E});  // the last byte of plane 3 and 62 more
  WriteTestFile("SIST.PCX", WithData(PcxHeader(349, 4, 80), data));
  FillMemory(0x00);
  EXPECT_EQ(ReadPcx("SIST"), PcxLoaded);
  EXPECT_EQ(Ega.Planes[3][27999], 0x7E);
  EXPECT_EQ(Ega.Planes[0][28000], 0x7E);  // line 350, plane 0
  EXPECT_EQ(Ega.Planes[0][28061], 0x7E);  // 62 bytes of surplus
  EXPECT_EQ(Ega.Planes[0][28062], 0x00);
  EXPECT_EQ(Ega.Planes[1][28000], 0x00);
  EXPECT_EQ(Ega.MapMask, 0x01);  // the last change selected plane 0
}

// The open point of data that ends early: decoding stops where the data ends, the lines it gave
// stay, and the rest of page 0 keeps what it held.
TEST_F(PcxReader, DataEndingEarlyStopsWhereItEnds) {
  std::vector<uint8_t> full = PcxBytes(ColourfulPicture());
  std::vector<uint8_t> half(full.begin(), full.begin() + static_cast<long>(full.size() / 2));
  WriteTestFile("HALV.PCX", half);
  FillMemory(0xA5);
  auto before = std::make_unique<EgaState>(Ega);
  EXPECT_EQ(ReadPcx("HALV"), PcxLoaded);
  ExpectSameMemory(*WalkPcx(half, *before).Memory);
  EXPECT_EQ(Ega.Planes[0][27999], 0xA5);
}

TEST_F(PcxReader, AFailedReadMidwayIsUnreadableAndKeepsWhatWasDecoded) {
  PictureIndices noise = NoisePicture(5);
  std::vector<uint8_t> file = PcxBytes(noise);
  struct Source {
    const std::vector<uint8_t>* File;
    size_t Pos;
    int Reads;
  } source{&file, 0, 0};
  auto read = [](void* context, uint8_t* buffer, uint32_t count) -> int32_t {
    auto* s = static_cast<Source*>(context);
    if (++s->Reads > 2) return -1;  // the header and the first chunk only
    uint32_t n = std::min<size_t>(count, s->File->size() - s->Pos);
    std::memcpy(buffer, s->File->data() + s->Pos, n);
    s->Pos += n;
    return static_cast<int32_t>(n);
  };
  FillMemory(0xA5);
  auto before = std::make_unique<EgaState>(Ega);
  EXPECT_EQ(DecodePcx(PcxSource{read, &source}), PcxUnreadable);
  std::vector<uint8_t> firstChunk(file.begin(), file.begin() + 128 + 12800);
  ExpectSameMemory(*WalkPcx(firstChunk, *before).Memory);
  EXPECT_NE(Ega.Planes[0][0], 0xA5);
}

// Reads of every size, and failures, at every kind of place: wherever the buffer's ends fall
// (inside a literal span, between a count byte and its data, across a plane line's end), the
// planes, the map mask and the result are the walk's over the bytes the reads gave.
TEST_F(PcxReader, ShortAndFailingReadsDecodeLikeTheWalk) {
  struct Source {
    const std::vector<uint8_t>* File;
    std::vector<uint32_t> Sizes;  // of the data reads, in a cycle
    int FailAt;                   // the data read that fails (1 = the first), 0 for none
    size_t Pos = 128;
    int Reads = 0;
  };
  auto read = [](void* context, uint8_t* buffer, uint32_t count) -> int32_t {
    auto* s = static_cast<Source*>(context);
    if (s->Reads++ == 0) {  // the header
      std::memcpy(buffer, s->File->data(), 128);
      return 128;
    }
    if (s->Reads - 1 == s->FailAt) return -1;
    uint32_t n = std::min<size_t>(
        {count, s->Sizes[(s->Reads - 2) % s->Sizes.size()], s->File->size() - s->Pos});
    std::memcpy(buffer, s->File->data() + s->Pos, n);
    s->Pos += n;
    return static_cast<int32_t>(n);
  };
  // Runs crossing lines of odd length, runs of 0, and count bytes as data.
  std::vector<uint8_t> odd = PcxHeader(349, 3, 81);
  for (uint32_t i = 0; odd.size() < 128 + 3 * 81 * 350 / 2; ++i) {
    uint8_t v = static_cast<uint8_t>(i * 97 + 13);
    if (i % 5 == 0) odd.insert(odd.end(), {static_cast<uint8_t>(0xC0 | (i % 64)), v});
    if (i % 7 == 0) odd.insert(odd.end(), {0xC1, 0xC0});
    if (v < 0xC0) odd.push_back(v);
  }
  // Data that ends a few bytes after a run, in the middle of a plane line.
  std::vector<uint8_t> shortEnd = PcxHeader(349, 4, 80);
  shortEnd.insert(shortEnd.end(), 60, 0x01);
  shortEnd.insert(shortEnd.end(), {0xC1, 0x05, 0x02, 0x02});
  for (int i = 0; i < 8; ++i) shortEnd.insert(shortEnd.end(), {0xC1, 0x03});
  const struct {
    const char* Name;
    std::vector<uint8_t> File;
  } files[] = {{"dithered", PcxBytes(DitheredPicture())},
               {"colourful", PcxBytes(ColourfulPicture())},
               {"odd runs", odd},
               {"short", shortEnd}};
  const std::vector<uint32_t> schedules[] = {{12800},      {1},        {7, 13},
                                             {64, 80, 81}, {12799, 1}, {100, 5000, 17}};
  for (const auto& f : files) {
    for (const std::vector<uint32_t>& sizes : schedules) {
      for (int failAt : {0, 2, 5}) {
        SCOPED_TRACE(std::string(f.Name) + ", first read of " + std::to_string(sizes[0]) +
                     ", failing read " + std::to_string(failAt));
        // The bytes the reads give before the failing one, and whether that one is reached.
        size_t given = 128;
        bool fails = false;
        for (int r = 1;; ++r) {
          if (r == failAt) {
            fails = true;
            break;
          }
          size_t n = std::min<size_t>(sizes[(r - 1) % sizes.size()], f.File.size() - given);
          if (n == 0) break;
          given += n;
        }
        std::vector<uint8_t> prefix(f.File.begin(), f.File.begin() + static_cast<long>(given));
        FillMemory(0x6C);
        PcxWalk want = WalkPcx(prefix, Ega, fails);
        Source source{&f.File, sizes, failAt};
        EXPECT_EQ(DecodePcx(PcxSource{read, &source}), want.Result);
        ExpectSameMemory(*want.Memory);
        EXPECT_EQ(Ega.MapMask, want.Memory->MapMask);
      }
    }
  }
}

TEST_F(PcxReader, ReadsFromMemoryLikeFromAFile) {
  std::vector<uint8_t> file = PcxBytes(DitheredPicture());
  EXPECT_EQ(ReadPcxBytes(file.data(), file.size()), PcxLoaded);
  EXPECT_EQ(PageIndices(0), DitheredPicture());
}

// Header values at and around their limits, and files cut at awkward places: each compared
// with the literal byte-by-byte walk; nothing is written outside page 0 and nothing hangs.
TEST_F(PcxReader, HeaderBoundaryTable) {
  struct Case {
    const char* What;
    uint16_t Ymax;
    uint8_t Planes;
    uint16_t BytesPerLine;
    size_t CutAt;  // file length; 0 for the whole file
    PcxResult Want;
  };
  // The data: runs of 63 in changing values, enough for 350 lines of 4 x 255 bytes.
  std::vector<uint8_t> runs;
  for (int i = 0; runs.size() < 2 * (350 * 4 * 255 / 63 + 2); ++i) {
    runs.push_back(0xFF);
    runs.push_back(static_cast<uint8_t>(i * 37));
  }
  const Case cases[] = {
      {"planes 0", 349, 0, 80, 0, PcxNotEga},
      {"planes 1", 349, 1, 80, 0, PcxLoaded},
      {"planes 2", 349, 2, 80, 0, PcxLoaded},
      {"planes 3", 349, 3, 80, 0, PcxLoaded},
      {"planes 4", 349, 4, 80, 0, PcxLoaded},
      {"planes 5", 349, 5, 80, 0, PcxNotEga},
      {"bytes per line 0", 349, 4, 0, 0, PcxNotEga},
      {"bytes per line 256 (low byte 0)", 349, 4, 256, 0, PcxNotEga},
      {"bytes per line 79", 349, 4, 79, 0, PcxLoaded},
      {"bytes per line 81", 349, 4, 81, 0, PcxLoaded},
      {"bytes per line 255", 349, 4, 255, 0, PcxLoaded},
      {"bytes per line 336 (low byte 80)", 349, 4, 336, 0, PcxLoaded},
      {"bytes per line 1, one plane: surplus runs far past line 349", 349, 1, 1, 0, PcxLoaded},
      {"ymax 348", 348, 4, 80, 0, PcxNotEga},
      {"ymax 350", 350, 4, 80, 0, PcxNotEga},
      {"ymax 349 + 256", 349 + 256, 4, 80, 0, PcxNotEga},
      {"127 bytes", 349, 4, 80, 127, PcxUnreadable},
      {"header only", 349, 4, 80, 128, PcxLoaded},
      {"ends on a count byte", 349, 4, 80, 128 + 301, PcxLoaded},
      {"ends after a run", 349, 4, 80, 128 + 302, PcxLoaded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<uint8_t> file = WithData(PcxHeader(c.Ymax, c.Planes, c.BytesPerLine), runs);
    if (c.CutAt) file.resize(c.CutAt);
    WriteTestFile("GRANS.PCX", file);
    FillMemory(0xC3);
    auto before = std::make_unique<EgaState>(Ega);
    PcxWalk want = WalkPcx(file, *before);
    ASSERT_EQ(want.Result, c.Want);
    EXPECT_EQ(ReadPcx("GRANS"), c.Want);
    ExpectSameMemory(*want.Memory);
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(0, std::memcmp(Ega.Planes[p] + 0x8000, before->Planes[p] + 0x8000, 0x8000)) << p;
    }
  }
}

// One plane of one byte a line: the run of 63 that completes line 349 carries on to line 411,
// whose offset lies in page 1. Page 0's share of the segment is where the surplus stops.
TEST_F(PcxReader, ASurplusOfManyLinesStopsAtTheEndOfPageZero) {
  std::vector<uint8_t> data(349, 0x01);
  data.insert(data.end(), {0xFF, 0x99});
  WriteTestFile("SMAL.PCX", WithData(PcxHeader(349, 1, 1), data));
  FillMemory(0x00);
  EXPECT_EQ(ReadPcx("SMAL"), PcxLoaded);
  EXPECT_EQ(Ega.Planes[0][80 * 348], 0x01);
  EXPECT_EQ(Ega.Planes[0][80 * 349], 0x99);
  EXPECT_EQ(Ega.Planes[0][80 * 409], 0x99);  // 32,720: still page 0
  EXPECT_EQ(Ega.Planes[0][80 * 410], 0x00);  // 32,800: page 1, not written
  EXPECT_EQ(Ega.Planes[0][80 * 411], 0x00);
}
