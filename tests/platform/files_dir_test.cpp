// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Directory search, path expansion and splitting, attribute query, and how host names appear
// as DOS names and open again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_names.hpp"
#include "platform/files.hpp"
#include "support/picture_fixtures.hpp"
#include "support/support.hpp"

namespace {

void Touch(const std::string& name, const std::string& contents = "x") {
  WriteTestFile(name, std::vector<uint8_t>(contents.begin(), contents.end()));
}

// The host name behind a listed DOS name, as the readers would open it.
std::string Contents(const std::string& dosName) {
  std::string text;
  return ReadWholeFile(dosName, text, 100) == FileStatus::Ok ? text : "<" + dosName + " not read>";
}

TEST(FilesExpand, CurrentDirectoryIsTheRootOfDriveC) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"*.*", "C:\\*.*"},
      {"sunset.pcx", "C:\\SUNSET.PCX"},
      {"..\\..\\*.*", "C:\\*.*"},
      {"\\etc\\passwd", "C:\\ETC\\PASSWD"},
      {"sub\\.\\..\\a.b", "C:\\A.B"},
      {"c:x", "C:\\X"},
      {"D:\\A", "D:\\A"},
      {"pics\\", "C:\\PICS\\"},
      {"", "C:\\"},
      {"a/b", "C:\\A\\B"},
  };
  for (const Case& c : cases) EXPECT_EQ(FExpand(c.in), c.out) << c.in;
  EXPECT_EQ(FExpand(std::string(200, 'A')).size(), 79u);
}

TEST(FilesSplit, DirectoryNameAndExtensionWithTheirLimits) {
  std::string dir, name, ext;
  FSplit("C:\\*.*", dir, name, ext);
  EXPECT_EQ(dir + "|" + name + "|" + ext, "C:\\|*|.*");
  FSplit("C:\\", dir, name, ext);
  EXPECT_EQ(dir + "|" + name + "|" + ext, "C:\\||");
  FSplit("C:\\PICS.D\\LONGERNAME.PCXX", dir, name, ext);
  EXPECT_EQ(dir + "|" + name + "|" + ext, "C:\\PICS.D\\|LONGERNA|.PCX");
  FSplit("A:B", dir, name, ext);
  EXPECT_EQ(dir + "|" + name + "|" + ext, "A:|B|");
}

TEST(FilesSearch, ListsUpperCase83NamesAndOpensThemAgain) {
  PictureDir dir;
  Touch("sunset.pcx", "sun");
  Touch("Mixed.Scr", "mix");
  Touch("README", "readme");
  std::filesystem::create_directory("pics.pcx");
  EXPECT_EQ(SearchNames("C:\\*.*"),
            (std::vector<std::string>{"MIXED.SCR", "PICS.PCX", "README", "SUNSET.PCX"}));
  EXPECT_EQ(Contents("SUNSET.PCX"), "sun");
  EXPECT_EQ(Contents("MIXED.SCR"), "mix");

  // DOS wildcards: "*" fills its part, "?" takes any character, "*" alone means no extension.
  EXPECT_EQ(SearchNames("C:\\*.PCX"), (std::vector<std::string>{"PICS.PCX", "SUNSET.PCX"}));
  EXPECT_EQ(SearchNames("C:\\S?NSET.*"), (std::vector<std::string>{"SUNSET.PCX"}));
  EXPECT_EQ(SearchNames("C:\\*"), (std::vector<std::string>{"README"}));
  EXPECT_EQ(SearchNames("*.pcx"), (std::vector<std::string>{"PICS.PCX", "SUNSET.PCX"}));
  // Directories only when asked for.
  EXPECT_EQ(SearchNames("C:\\*.PCX", 0), (std::vector<std::string>{"SUNSET.PCX"}));

  uint8_t attr = 0;
  EXPECT_EQ(GetFAttr("C:\\PICS.PCX", attr), 0);
  EXPECT_EQ(attr & faDirectory, faDirectory);
  EXPECT_EQ(GetFAttr("C:\\SUNSET.PCX", attr), 0);
  EXPECT_EQ(attr & faDirectory, 0);
  EXPECT_NE(GetFAttr("C:\\*.*", attr), 0);
  EXPECT_NE(GetFAttr("C:\\NONE.PCX", attr), 0);
  // A directory of its own cannot be opened as a file.
  EXPECT_EQ(Contents("PICS.PCX"), "<PICS.PCX not read>");
}

TEST(FilesSearch, NothingOutsideTheCurrentDirectory) {
  PictureDir dir;
  std::filesystem::create_directory("sub");
  Touch("sub/inner.pcx");
  Touch("top.pcx");
  for (const char* p : {"C:\\SUB\\*.*", "SUB\\*.*", "D:\\*.*", "C:\\..\\*.*", "\\TMP\\*.*"})
    EXPECT_TRUE(SearchNames(p).empty()) << p;
  uint8_t attr;
  EXPECT_NE(GetFAttr("C:\\SUB\\INNER.PCX", attr), 0);
  for (const char* n : {"sub/inner.pcx", "SUB\\INNER.PCX", "..", ".", "C:TOP.PCX", "/etc/passwd"})
    EXPECT_EQ(ResolveDosName(n), "") << n;
}

TEST(FilesNames, LongAndOddNamesGetAliasesThatOpenTheirFile) {
  PictureDir dir;
  // The aliases are stored in saved puzzles: this table pins them.
  struct Case {
    const char* host;
    const char* listed;
    bool posixOnly = false;  // bytes a UTF-16 file system cannot hold in a name
  } all[] = {
      {"My Holiday Picture.pcx", "MY~B2DWI.PCX"},
      {"my holiday pictures.pcx", "MY~Z2SQV.PCX"},
      {"photo.2020.scr", "PH~OAJHE.SCR"},
      {"sj\xc3\xb6.pcx", "SJ\x99.PCX"},           // UTF-8 ö is code page 437's 94h, upper 99h
      {"bad\x01name.pcx", "BA~KQ9JB.PCX", true},  // a control byte
      {"latin\xe9.pcx", "LA~80NLX.PCX", true},    // not UTF-8
      {"snow\xe2\x98\x83.pcx", "SN~5K5BD.PCX"},   // a character code page 437 lacks
      {"deep.jpeg", "DE~DL9AR.JPE"},
      {".hidden", "HI~X9CQT"},
      {"MIRAKO.SAV.$$$", "MI~J0N8G.$$$"},
      {"a+b.pcx", "A_~UKBYK.PCX"},
  };
  std::vector<Case> cases;
  for (const Case& c : all)
    if (!(OnWindows && c.posixOnly)) cases.push_back(c);
  for (const Case& c : cases) Touch(c.host, c.host);
  std::set<std::string> listed;
  for (const std::string& n : SearchNames("C:\\*.*")) listed.insert(n);
  for (const Case& c : cases) {
    EXPECT_EQ(listed.count(c.listed), 1u) << c.host;
    EXPECT_EQ(Contents(c.listed), c.host) << c.listed;
    EXPECT_LE(std::string(c.listed).size(), 12u);
  }
  EXPECT_EQ(listed.size(), cases.size());
  // The host name itself, in any case, still opens its file.
  EXPECT_EQ(Contents("MY HOLIDAY PICTURE.PCX"), "My Holiday Picture.pcx");
}

TEST(FilesNames, AnAliasDependsOnItsOwnNameAlone) {
  PictureDir dir;
  // Names that crowd one prefix come and go; each keeps its alias and its alias its file.
  struct Case {
    const char* host;
    const char* listed;
  } crowd[] = {
      {"MyHolidayB.pcx", "MY~T8FYG.PCX"},    {"MyHolidayA.pcx", "MY~KYJEL.PCX"},
      {"MyHoliday.pcx", "MY~RBH26.PCX"},     {"My Holiday 2.pcx", "MY~BPX0F.PCX"},
      {"myholidays.scr", "MY~GM9BH.SCR"},    {"MYHOLIDAY1.PCX", "MY~XXW12.PCX"},
      {"MyHoliday.pcx.bak", "MY~O1OSI.BAK"},
  };
  auto expectEachOpensItsOwn = [](const std::vector<Case>& present) {
    std::vector<std::string> listed = SearchNames("C:\\*.*");
    ASSERT_EQ(listed.size(), present.size());
    for (const Case& c : present) {
      EXPECT_EQ(std::count(listed.begin(), listed.end(), c.listed), 1) << c.host;
      EXPECT_EQ(Contents(c.listed), c.host) << c.listed;
    }
  };
  std::vector<Case> present;
  for (const Case& c : crowd) {  // one more each time, the first one added last of all
    Touch(c.host, c.host);
    present.push_back(c);
    expectEachOpensItsOwn(present);
  }
  for (size_t k = 1; k < std::size(crowd); k += 2) std::filesystem::remove(crowd[k].host);
  std::vector<Case> left;
  for (size_t k = 0; k < std::size(crowd); k += 2) left.push_back(crowd[k]);
  expectEachOpensItsOwn(left);
  // A file renamed into the crowd takes the alias of its new name; the rest keep theirs.
  std::filesystem::rename(crowd[2].host, crowd[1].host);
  left.erase(left.begin() + 1);
  std::vector<std::string> listed = SearchNames("C:\\*.*");
  EXPECT_EQ(listed.size(), left.size() + 1);
  EXPECT_EQ(Contents(crowd[1].listed), crowd[2].host);
  EXPECT_EQ(Contents(crowd[2].listed), std::string("<") + crowd[2].listed + " not read>");
  for (const Case& c : left) EXPECT_EQ(Contents(c.listed), c.host) << c.listed;
}

TEST(FilesNames, AnAliasTwoNamesShareOpensNeither) {
  PictureDir dir;
  // Two names whose aliases collide (found by search): alone, each opens by the alias; together,
  // the alias is listed once and opens nothing rather than either file.
  Touch("Holiday 8145.pcx", "first");
  EXPECT_EQ(SearchNames("C:\\*.*"), (std::vector<std::string>{"HO~SGGOO.PCX"}));
  EXPECT_EQ(Contents("HO~SGGOO.PCX"), "first");
  Touch("Holiday 8868.pcx", "second");
  EXPECT_EQ(SearchNames("C:\\*.*"), (std::vector<std::string>{"HO~SGGOO.PCX"}));
  EXPECT_EQ(ResolveDosName("HO~SGGOO.PCX"), "");
  EXPECT_EQ(Contents("HO~SGGOO.PCX"), "<HO~SGGOO.PCX not read>");
  // Their host names still open them.
  EXPECT_EQ(Contents("HOLIDAY 8868.PCX"), "second");
}

TEST(FilesNames, NamesDifferingOnlyInCaseAreListedApart) {
  SKIP_ON_WINDOWS("names differing only in case are one file there");
  PictureDir dir;
  Touch("a.pcx", "lower");
  Touch("A.PCX", "upper");
  Touch("b.pcx", "b1");
  Touch("B.pcx", "b2");
  // The entry spelt as its DOS name keeps it; the others are listed by their hashed aliases.
  std::vector<std::string> names = SearchNames("C:\\*.*");
  EXPECT_EQ(names,
            (std::vector<std::string>{"A.PCX", "A~PCW6C.PCX", "B~GBHDF.PCX", "B~V8MIL.PCX"}));
  EXPECT_EQ(Contents("A.PCX"), "upper");
  EXPECT_EQ(Contents("A~PCW6C.PCX"), "lower");
  EXPECT_EQ(Contents("B~V8MIL.PCX"), "b1");
  EXPECT_EQ(Contents("B~GBHDF.PCX"), "b2");
  // Neither is spelt B.PCX: the name is both's, and opens neither.
  EXPECT_EQ(Contents("B.PCX"), "<B.PCX not read>");
}

TEST(FilesNames, AListedNameOpensWithoutReadingTheFolderAgain) {
  PictureDir dir;
  for (const char* n : {"SUNSET.PCX", "lower.pcx", "Mixed.Scr", "My Holiday Picture.pcx"})
    Touch(n, n);
  std::vector<std::string> listed = SearchNames("C:\\*.*");
  ASSERT_EQ(listed.size(), 4u);
  size_t reads = FolderReads();
  for (const std::string& n : listed) EXPECT_NE(Contents(n).front(), '<') << n;
  EXPECT_EQ(FolderReads(), reads);
  // A name the last read does not know, or whose entry has gone since, reads the folder again.
  Touch("a later picture.pcx", "later");
  EXPECT_EQ(Contents("AL~5KNWQ.PCX"), "later");
  std::filesystem::remove("My Holiday Picture.pcx");
  EXPECT_EQ(Contents("MY~B2DWI.PCX"), "<MY~B2DWI.PCX not read>");
  EXPECT_EQ(FolderReads(), reads + 2);
}

TEST(FilesNames, AnyHostNameGetsADistinct83NameThatOpensIt) {
  SKIP_ON_WINDOWS("names are UTF-16 there: most of the raw bytes drawn here cannot be in one");
  PictureDir dir;
  std::mt19937 random(1234);
  const std::string alphabet = "abcXYZ09._~ +-\xc3\xb6\xe9\x01\x7f\xff";
  std::set<std::string> hosts;
  for (int i = 0; i < 120; ++i) {
    std::string name;
    int length = 1 + static_cast<int>(random() % 14);
    for (int k = 0; k < length; ++k) name += alphabet[random() % alphabet.size()];
    if (name == "." || name == ".." || !hosts.insert(name).second) continue;
    Touch(name, name);
  }
  std::vector<DosEntry> entries = ReadDosDirectory();
  ASSERT_EQ(entries.size(), hosts.size());
  std::set<std::string> names;
  for (const DosEntry& e : entries) {
    EXPECT_TRUE(names.insert(e.Name).second) << e.Name;
    size_t dot = e.Name.find('.');
    EXPECT_LE(dot == std::string::npos ? e.Name.size() : dot, 8u) << e.Name;
    if (dot != std::string::npos) {
      EXPECT_LE(e.Name.size() - dot - 1, 3u) << e.Name;
      EXPECT_EQ(e.Name.find('.', dot + 1), std::string::npos) << e.Name;
      EXPECT_GT(dot, 0u) << e.Name;
    }
    for (unsigned char c : e.Name) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << e.Name;
    EXPECT_EQ(e.Name, DosUpper(e.Name));
    EXPECT_EQ(Contents(e.Name), e.Host) << e.Name;
  }
}

TEST(FilesNames, DosUpperTakesTheSwedishLetters) {
  EXPECT_EQ(DosUpper("abc\x86\x84\x94z"), "ABC\x8F\x8E\x99Z");
  EXPECT_EQ(DosUpper("\x8F\x8E\x99~1._$"), "\x8F\x8E\x99~1._$");
}

}  // namespace
