// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The directory scan behind the picture menu: ListDirectory's pattern, order and split, and
// ScanPictures' choice of the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "menus/picturemenu.hpp"
#include "platform/dos_names.hpp"
#include "support/picture_fixtures.hpp"

namespace {

void Touch(const std::string& name) { WriteTestFile(name, {'x'}); }

struct Listing {
  std::string pattern;
  std::vector<std::string> entries;  // "NAME|EXT"
};

Listing List(const std::string& pattern) {
  static std::string names[MaxListed + 1], exts[MaxListed + 1];
  Listing out{pattern, {}};
  int16_t count = -1;
  ListDirectory(out.pattern, names, exts, count);
  for (int k = 1; k <= count; ++k) out.entries.push_back(names[k] + "|" + exts[k]);
  return out;
}

std::vector<std::string> Scanned() {
  ScanPictures();
  std::vector<std::string> out;
  for (int k = 1; k <= PictureList.PictureCount; ++k)
    out.push_back(PictureList.PictureNames[k] + "." + PictureList.PictureExts[k]);
  return out;
}

TEST(PictureScan, KeepsOnlyPicturesInNameOrder) {
  PictureDir dir;
  for (const char* n : {"MIRAKO.SAV", "LISTA.TXT", "B.SCR", "A.PCX"}) Touch(n);
  EXPECT_EQ(Scanned(), (std::vector<std::string>{"A.PCX", "B.SCR"}));
  EXPECT_EQ(PictureList.SearchPattern, "C:\\*.*");
}

TEST(PictureScan, TheDotSortsBeforeLettersAndCaseIsDos) {
  PictureDir dir;
  for (const char* n : {"abc.pcx", "AB.SCR", "ab.pcx", "a.Pcx", "ab.PCX1"}) Touch(n);
  // "ab.PCX1" is too long an extension for 8.3: it is listed by its alias, as a picture.
  EXPECT_EQ(Scanned(),
            (std::vector<std::string>{"A.PCX", "AB.PCX", "AB.SCR", "ABC.PCX", "AB~LSRF0.PCX"}));
}

TEST(PictureScan, CodePageLettersSortAfterAscii) {
  PictureDir dir;
  for (const char* n : {"\xc3\xb6ga.pcx", "zebra.pcx", "\xc3\x85R.SCR"}) Touch(n);  // öga, År
  // Code page 437: Å is 8Fh, Ö is 99h; bytes compare unsigned.
  EXPECT_EQ(Scanned(), (std::vector<std::string>{"ZEBRA.PCX", "\x8FR.SCR", "\x99GA.PCX"}));
}

TEST(PictureScan, ADirectoryNamedLikeAPictureIsListed) {
  PictureDir dir;
  std::filesystem::create_directory("Pics.pcx");
  Touch("x.scr");
  EXPECT_EQ(Scanned(), (std::vector<std::string>{"PICS.PCX", "X.SCR"}));
}

TEST(PictureScan, ThirtyPicturesListTheFirst23) {
  PictureDir dir;
  for (int i = 30; i >= 1; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%02d.%s", i, i % 2 ? "PCX" : "SCR");
    Touch(name);
  }
  std::vector<std::string> got = Scanned();
  ASSERT_EQ(got.size(), 23u);
  EXPECT_EQ(got.front(), "P01.PCX");
  EXPECT_EQ(got.back(), "P23.PCX");
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
}

TEST(PictureScan, OnlyTheFirst256EntriesAreRead) {
  PictureDir dir;
  Touch("A.PCX");
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    Touch(name);
  }
  Touch("ZZ.PCX");  // the search returns it after the 256th entry
  Listing l = List("*.*");
  EXPECT_EQ(l.entries.size(), 256u);
  EXPECT_TRUE(std::is_sorted(l.entries.begin(), l.entries.end()));
  EXPECT_EQ(Scanned(), (std::vector<std::string>{"A.PCX"}));
}

TEST(PictureScan, TheFirst256AreTheSmallestNamesOfAnyFolder) {
  PictureDir dir;
  // Names in every form (plain, long, case twins, letters outside ASCII) in random order: the
  // entries listed are the 256 first of the whole folder in DOS-name order, as a full sort gives.
  std::mt19937 random(77);
  const char* const pieces[] = {"a", "A", "b", "B", "0", "9", ".", "_", "~", " ", "\xc3\xb6"};
  for (int i = 0; i < 700; ++i) {
    std::string name;
    int length = 1 + static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k) name += pieces[random() % std::size(pieces)];
    // Windows drops a trailing dot or blank: such names are left out everywhere.
    if (name.front() != '.' && name.back() != '.' && name.back() != ' ')
      WriteFileBytes(Utf8Path(name), "x");
  }
  std::vector<std::string> all;
  for (const DosEntry& e : ReadDosDirectory()) all.push_back(e.Name);
  ASSERT_GT(all.size(), 300u);
  std::sort(all.begin(), all.end());
  all.resize(256);
  std::vector<std::string> expected;
  for (const std::string& n : all) {
    size_t dot = n.find('.');
    expected.push_back(dot == std::string::npos ? n + "|"
                                                : n.substr(0, dot) + "|" + n.substr(dot + 1));
  }
  EXPECT_EQ(List("*.*").entries, expected);
}

TEST(PictureScan, TheSavesTemporaryFileIsNoPicture) {
  PictureDir dir;
  Touch("MIRAKO.SAV.$$$");
  Touch("MIRAKO.SAV");
  Touch("A.PCX");
  EXPECT_EQ(Scanned(), (std::vector<std::string>{"A.PCX"}));
}

TEST(ListDirectoryTest, PatternIsExpandedAndSplitIntoNameAndExtension) {
  PictureDir dir;
  Touch("README");
  Touch("SUNSET.PCX");
  Touch("NOTE.TXT");
  std::filesystem::create_directory("sub");
  Touch("sub/INNER.PCX");

  Listing all = List("*.*");
  EXPECT_EQ(all.pattern, "C:\\*.*");
  EXPECT_EQ(all.entries, (std::vector<std::string>{"NOTE|TXT", "README|", "SUB|", "SUNSET|PCX"}));

  struct Case {
    const char* in;
    const char* pattern;
    std::vector<std::string> entries;
  } cases[] = {
      {"", "C:\\*.*", all.entries},  // empty name and extension: "*" and ".*"
      {"*.pcx", "C:\\*.PCX", {"SUNSET|PCX"}},
      {"sunset", "C:\\SUNSET.*", {"SUNSET|PCX"}},
      {"C:\\", "C:\\*.*", all.entries},
      // A directory gets its "\" and is searched, but only the current directory has entries.
      {"sub", "C:\\SUB\\*.*", {}},
      {"..\\*.*", "C:\\*.*", all.entries},
  };
  for (const Case& c : cases) {
    Listing l = List(c.in);
    EXPECT_EQ(l.pattern, c.pattern) << c.in;
    EXPECT_EQ(l.entries, c.entries) << c.in;
  }
}

TEST(ListDirectoryTest, AnEmptyDirectoryListsNothing) {
  PictureDir dir;
  EXPECT_TRUE(List("*.*").entries.empty());
  EXPECT_TRUE(Scanned().empty());
  EXPECT_EQ(PictureList.PictureCount, 0);
}

}  // namespace
