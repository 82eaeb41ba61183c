// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// ReadScr: the raw and compressed layouts, the palette, pages, and malformed files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pictures/picture_files.hpp"
#include "pictures/scr.hpp"
#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "support/picture_fixtures.hpp"

namespace {
const uint8_t kSeaPalette[16] = {0x01, 0x09, 0x19, 0x0B, 0x1B, 0x03, 0x13, 0x3B,
                                 0x08, 0x18, 0x10, 0x02, 0x12, 0x3F, 0x36, 0x26};

class ScrReader : public ::testing::Test {
 protected:
  void SetUp() override {
    EgaReset();
    FilesReset();
  }
  void TearDown() override { FilesReset(); }
  static void FillMemory(uint8_t value) {
    for (auto& plane : Ega.Planes) std::memset(plane, value, EgaPlaneSize);
  }
  PictureDir dir_;
};

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// A bit string ("0110...") as bytes, most significant bit first, the last byte padded with 0.
std::vector<uint8_t> Bits(const std::string& bits) {
  std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] == '1') out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
  return out;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A compressed file made by hand: header byte 0, table words, four planes of coded data.
std::vector<uint8_t> HandMade(uint8_t byte0, const std::vector<uint16_t>& table,
                              const std::vector<std::vector<uint8_t>>& planes) {
  std::vector<uint8_t> out(kSeaPalette, kSeaPalette + 16);
  out[0] = byte0;
  Put16(out, static_cast<uint16_t>(table.size()));
  for (uint16_t w : table) Put16(out, w);
  for (const auto& data : planes) {
    Put16(out, static_cast<uint16_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

// The three-leaf tree: 1 = 41h, 01 = 00h, 00 = FFh.
const std::vector<uint16_t> kThreeLeaves = {0x0002, 0x1041, 0x0002, 0x1000, 0x10FF};
}  // namespace

TEST_F(ScrReader, RawFileOf112016BytesFillsThePageInPlaneOrder1_4_2_8) {
  std::vector<uint8_t> file(kSeaPalette, kSeaPalette + 16);
  for (uint8_t v : {0x11, 0x44, 0x22, 0x88}) file.insert(file.end(), 28000, v);
  ASSERT_EQ(file.size(), 112016u);
  WriteTestFile("RA.SCR", file);
  FillMemory(0x5A);
  Ega.Border = 9;
  Ega.MapMask = 0x03;
  EXPECT_EQ(ReadScr("RA", 0), ScrLoaded);
  const uint8_t want[4] = {0x11, 0x22, 0x44, 0x88};  // planes 0..3
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(Ega.Planes[p][0], want[p]) << p;
    EXPECT_EQ(Ega.Planes[p][27999], want[p]) << p;
    EXPECT_EQ(Ega.Planes[p][28000], 0x5A) << p;
  }
  EXPECT_EQ(0, std::memcmp(Ega.Palette, kSeaPalette, 16));
  EXPECT_EQ(Ega.Border, 0);
  EXPECT_EQ(Ega.MapMask, 0x0F);
}

TEST_F(ScrReader, RawAndCompressedFilesDecodeToThePicturesWritten) {
  struct Case {
    const char* Name;
    PictureIndices Indices;
    bool Compressed;
  };
  const Case cases[] = {
      {"FOTO", DitheredPicture(), true},    {"FOTORA", DitheredPicture(), false},
      {"MOSAIK", ColourfulPicture(), true}, {"PLATT", FlatPicture(6), true},
      {"NOLL", FlatPicture(0), true},       {"ETTOR", FlatPicture(15), true},
      {"PRICK", SpeckledPicture(9), true},  {"BRUS", NoisePicture(9), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FillMemory(0xA5);
    WriteScrPicture(c.Name, c.Indices, c.Compressed, kSeaPalette);
    EXPECT_EQ(ReadScr(c.Name, 0), ScrLoaded);
    EXPECT_EQ(PageIndices(0), c.Indices);
    EXPECT_EQ(0, std::memcmp(Ega.Palette, kSeaPalette, 16));
    for (int p = 0; p < 4; ++p) EXPECT_EQ(Ega.Planes[p][0x8000], 0xA5) << "page 1 written";
  }
}

TEST_F(ScrReader, PaletteByteC5hGivesColourZeroTheValue5) {
  std::vector<uint8_t> file = ScrCompressedBytes(FlatPicture(3), kSeaPalette);
  file[0] = 0xC5;
  WriteTestFile("C5.SCR", file);
  EXPECT_EQ(ReadScr("C5", 0), ScrLoaded);
  EXPECT_EQ(Ega.Palette[0], 5);
  EXPECT_EQ(Ega.Palette[1], kSeaPalette[1]);
}

TEST_F(ScrReader, PageOneLoadLeavesPageZeroUntouched) {
  for (bool compressed : {true, false}) {
    FillMemory(0x3C);
    WriteScrPicture("SIDA", ColourfulPicture(), compressed, kSeaPalette);
    EXPECT_EQ(ReadScr("SIDA", 7), ScrLoaded);  // any page number but 0 is page 1
    EXPECT_EQ(PageIndices(1), ColourfulPicture());
    for (int p = 0; p < 4; ++p) {
      for (uint32_t i = 0; i < 0x8000; ++i) {
        if (Ega.Planes[p][i] != 0x3C) {
          ADD_FAILURE() << "page 0 written at plane " << p << " offset " << i;
          break;
        }
      }
    }
  }
}

TEST_F(ScrReader, MissingFileChangesNothing) {
  Ega.MapMask = 0x05;
  Ega.Border = 3;
  auto before = std::make_unique<EgaState>(Ega);
  EXPECT_EQ(ReadScr("SAKNAS", 0), ScrCannotOpen);
  EXPECT_EQ(0, std::memcmp(&Ega, before.get(), sizeof Ega));
  std::filesystem::create_directory("MAPP.SCR");
  EXPECT_EQ(ReadScr("MAPP", 0), ScrCannotOpen);
}

TEST_F(ScrReader, ShortRawFileKeepsTheRestAndStillLoadsThePalette) {
  std::vector<uint8_t> file(kSeaPalette, kSeaPalette + 16);
  file.insert(file.end(), 28000, 0x11);  // mask 1 whole
  file.insert(file.end(), 1000, 0x44);   // mask 4 cut short
  WriteTestFile("KORT.SCR", file);
  FillMemory(0x5A);
  EXPECT_EQ(ReadScr("KORT", 0), ScrLoaded);
  EXPECT_EQ(Ega.Planes[0][27999], 0x11);
  EXPECT_EQ(Ega.Planes[2][999], 0x44);
  EXPECT_EQ(Ega.Planes[2][1000], 0x5A);
  EXPECT_EQ(Ega.Planes[1][0], 0x5A);
  EXPECT_EQ(Ega.Planes[3][0], 0x5A);
  EXPECT_EQ(0, std::memcmp(Ega.Palette, kSeaPalette, 16));
}

// Hand-made files: the reader checked independently of the writer.
TEST_F(ScrReader, HandMadeThreeLeafTreeWithRunCounts0And255) {
  // 41h; a run of 00h with count FFh (256 bytes); a run of FFh with count 00h (one byte);
  // a run of 00h with count 41h (66 bytes); then 41h to the end.
  const std::string head =
      "1"
      "01"
      "00"
      "00"
      "01"
      "01"
      "1";
  const int literals = 28000 - 1 - 256 - 1 - 66;
  std::vector<uint8_t> plane = Bits(head + Repeat("1", literals));
  WriteTestFile("TRE.SCR", HandMade(0x80, kThreeLeaves, {plane, plane, plane, plane}));
  FillMemory(0x77);
  ASSERT_EQ(ReadScr("TRE", 0), ScrLoaded);
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    const uint8_t* m = Ega.Planes[p];
    EXPECT_EQ(m[0], 0x41);
    for (int i = 1; i <= 256; ++i) ASSERT_EQ(m[i], 0x00) << i;
    EXPECT_EQ(m[257], 0xFF);
    for (int i = 258; i < 258 + 66; ++i) ASSERT_EQ(m[i], 0x00) << i;
    for (int i = 258 + 66; i < 28000; ++i) ASSERT_EQ(m[i], 0x41) << i;
    EXPECT_EQ(m[28000], 0x77);
  }
  EXPECT_EQ(Ega.Palette[0], 0);  // 80h with the flag cleared
}

TEST_F(ScrReader, HandMadeCodesCrossingByteBoundariesAndARunPastThePlaneEnd) {
  // A chain: 1 = 42h, 01 = 43h, 001 = 00h, 000 = FFh. Seven 42h put the next code across the
  // first byte boundary; the plane ends with a run of 256 starting 100 bytes before its end.
  const std::vector<uint16_t> chain = {0x0002, 0x1042, 0x0002, 0x1043, 0x0002, 0x1000, 0x10FF};
  std::string bits = Repeat("1", 7) + "001" + "01";  // 7 x 42h, then a run of 00h of 44h bytes
  int produced = 7 + 0x44;
  bits += Repeat("01", 27900 - produced);  // 43h up to byte 27,900
  bits +=
      "000"
      "000";  // a run of FFh, count FFh: 256 bytes
  std::vector<uint8_t> plane = Bits(bits);
  WriteTestFile("KED.SCR", HandMade(0x80, chain, {plane, plane, plane, plane}));
  FillMemory(0x77);
  ASSERT_EQ(ReadScr("KED", 0), ScrLoaded);
  const uint8_t* m = Ega.Planes[3];
  EXPECT_EQ(m[6], 0x42);
  EXPECT_EQ(m[7], 0x00);
  EXPECT_EQ(m[7 + 0x43], 0x00);
  EXPECT_EQ(m[7 + 0x44], 0x43);
  EXPECT_EQ(m[27899], 0x43);
  EXPECT_EQ(m[27900], 0xFF);
  EXPECT_EQ(m[28155], 0xFF);  // the surplus is written whole
  EXPECT_EQ(m[28156], 0x77);
}

// Every open point of the layout as one table. Each file is read right after a good picture
// so the reader's buffers hold stale bytes that must not be decoded.
TEST_F(ScrReader, MalformedFileTable) {
  const std::vector<uint8_t> ones = Bits(Repeat("1", 28000));  // 28,000 x 41h
  auto planes4 = [](const std::vector<uint8_t>& p) {
    return std::vector<std::vector<uint8_t>>{p, p, p, p};
  };
  std::vector<uint8_t> good = HandMade(0x80, kThreeLeaves, planes4(ones));

  struct Case {
    const char* What;
    std::vector<uint8_t> File;
    uint16_t Want;
  };
  std::vector<Case> cases;
  {
    std::vector<uint16_t> big(600, 0x1041);
    big[0] = 0x0002;
    cases.push_back({"table of 600 words", HandMade(0x80, big, planes4(ones)), ScrReadFailed});
    std::vector<uint16_t> most(599, 0x1041);
    most[0] = 0x0002;
    cases.push_back({"table of 599 words", HandMade(0x80, most, planes4(ones)), ScrLoaded});
  }
  {
    std::vector<uint8_t> over = ones;
    over.resize(28003, 0xFF);
    cases.push_back(
        {"plane data of 28,003 bytes", HandMade(0x80, kThreeLeaves, planes4(over)), ScrReadFailed});
    over.resize(28002);
    cases.push_back(
        {"plane data of 28,002 bytes", HandMade(0x80, kThreeLeaves, planes4(over)), ScrLoaded});
  }
  const std::vector<uint8_t> zeros(3500, 0x00);
  cases.push_back({"skip past the table", HandMade(0x80, {0x0FFE, 0x1041, 0x1042}, planes4(zeros)),
                   ScrReadFailed});
  cases.push_back({"skip to the table's last half word",
                   HandMade(0x80, {0x0003, 0x1041, 0x1042}, planes4(zeros)), ScrReadFailed});
  cases.push_back({"negative skip before the table",
                   HandMade(0x80, {0xFFFA, 0x1041, 0x1042}, planes4(zeros)), ScrReadFailed});
  cases.push_back({"negative skip back to the root: a loop on 0 bits",
                   HandMade(0x80, {0xFFFE, 0x1041, 0x1042}, planes4(zeros)), ScrReadFailed});
  cases.push_back({"inner nodes chained for ever",
                   HandMade(0x80, {0x0000, 0x0000, 0x0000}, planes4(ones)), ScrReadFailed});
  cases.push_back({"root a leaf, only 1 bits: taken as inner",
                   HandMade(0x80, {0x1041, 0x1042}, planes4(ones)), ScrLoaded});
  cases.push_back(
      {"root a leaf, a 0 bit", HandMade(0x80, {0x1041, 0x1042}, planes4(zeros)), ScrReadFailed});
  cases.push_back({"table of no words", HandMade(0x80, {}, planes4(ones)), ScrReadFailed});
  cases.push_back(
      {"plane of no data", HandMade(0x80, kThreeLeaves, {ones, {}, ones, ones}), ScrReadFailed});
  {
    std::vector<uint8_t> part(ones.begin(), ones.begin() + 3000);
    cases.push_back({"coded data runs out", HandMade(0x80, kThreeLeaves, {ones, ones, part, ones}),
                     ScrReadFailed});
    // The bits of exactly 28,000 symbols of 41h, less one.
    cases.push_back({"coded data one bit short",
                     HandMade(0x80, kThreeLeaves, planes4(Bits(Repeat("1", 27999)))),
                     ScrReadFailed});
  }
  auto cut = [&](size_t n) {
    return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n));
  };
  cases.push_back({"empty file", {}, ScrReadFailed});
  cases.push_back({"header cut short", cut(15), ScrReadFailed});
  cases.push_back({"table count cut short", cut(17), ScrReadFailed});
  cases.push_back({"table cut short", cut(18 + 9), ScrReadFailed});
  cases.push_back({"data length cut short", cut(18 + 10 + 1), ScrReadFailed});
  cases.push_back({"plane data cut short", cut(good.size() - 1), ScrReadFailed});
  cases.push_back({"whole file", good, ScrLoaded});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteTestFile("BRA.SCR", good);
    ASSERT_EQ(ReadScr("BRA", 0), ScrLoaded);
    FillMemory(0x66);
    std::memset(Ega.Palette, 0x07, 16);
    Ega.Border = 2;
    Ega.MapMask = 0x06;
    WriteTestFile("FEL.SCR", c.File);
    EXPECT_EQ(ReadScr("FEL", 0), c.Want);
    if (c.Want == ScrLoaded) {
      EXPECT_EQ(Ega.Border, 0);
      EXPECT_EQ(Ega.Palette[1], kSeaPalette[1]);
    } else {
      for (int i = 0; i < 16; ++i) EXPECT_EQ(Ega.Palette[i], 0x07) << "palette changed";
      EXPECT_EQ(Ega.Border, 2);
    }
    // The map mask is back at all planes once the header was read.
    EXPECT_EQ(Ega.MapMask, c.File.size() < 16 ? 0x06 : 0x0F);
    // Nothing lands past the plane's end (no run here passes it) or in page 1.
    for (int p = 0; p < 4; ++p) {
      for (uint32_t i = EgaPageBytes; i < EgaPlaneSize; ++i) {
        if (Ega.Planes[p][i] != 0x66) {
          ADD_FAILURE() << "written at plane " << p << " offset " << i;
          break;
        }
      }
    }
  }
}
