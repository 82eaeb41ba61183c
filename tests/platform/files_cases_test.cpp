// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The file cases where Windows differs from POSIX systems, run on both: saving over an existing
// file, a read-only saved puzzle, names outside ASCII, device names, and bytes kept exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_names.hpp"
#include "platform/files.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

namespace {

class FileCases : public TempDirTest {
 protected:
  void TearDown() override {
    FilesReset();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Dir(), ec))
      fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    TempDirTest::TearDown();
  }
};

std::set<std::string> Listed() {
  std::vector<std::string> names = SearchNames();
  return {names.begin(), names.end()};
}

std::string Read(const std::string& dosName) {
  std::string text;
  return ReadWholeFile(dosName, text, 1000) == FileStatus::Ok ? text : "<not read>";
}

// A file under a name the system may take for a device. On Windows only the \\?\ form of the
// path could reach such an entry, and may not; the name must be refused either way.
void MakeLiteral(const std::string& name, const std::string& contents) {
  std::error_code ec;
  fs::path p = OnWindows ? fs::path("\\\\?\\" + fs::absolute(name, ec).make_preferred().string())
                         : fs::path(name);
  WriteFileBytes(p, contents);
}

TEST_F(FileCases, SavingTwiceReplacesTheFirst) {
  ASSERT_TRUE(WriteFileAtomic("MIRAKO.SAV", "first save\r\n"));
  ASSERT_TRUE(WriteFileAtomic("MIRAKO.SAV", "second\r\n"));
  EXPECT_EQ(ReadFileBytes("MIRAKO.SAV"), "second\r\n");
  EXPECT_EQ(Listed(), std::set<std::string>{"MIRAKO.SAV"});  // no temporary file left
}

TEST_F(FileCases, AReadOnlySavedPuzzleIsRefusedAndKept) {
  WriteFileBytes("MIRAKO.SAV", "old");
  fs::permissions("MIRAKO.SAV",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  uint8_t attr = 0;
  ASSERT_EQ(GetFAttr("MIRAKO.SAV", attr), 0);
  EXPECT_TRUE(attr & faReadOnly);
  EXPECT_FALSE(WriteFileAtomic("MIRAKO.SAV", "new"));
  EXPECT_EQ(ReadFileBytes("MIRAKO.SAV"), "old");
  EXPECT_EQ(Listed(), std::set<std::string>{"MIRAKO.SAV"});
}

TEST_F(FileCases, NamesWithSwedishAndOtherLettersAreListedAndOpen) {
  struct Case {
    const char* host;    // UTF-8
    const char* listed;  // code page 437, upper case
  } cases[] = {
      {"bl\xc3\xa5.pcx", "BL\x8F.PCX"},             // blå
      {"\xc3\x84PPLE.SCR", "\x8EPPLE.SCR"},         // ÄPPLE
      {"\xc3\xb6ga.pcx", "\x99GA.PCX"},             // öga
      {"M\xc3\xbcnchen.pcx", "M\x9ANCHEN.PCX"},     // München
      {"caf\xc3\xa9 au lait.pcx", "CA~5BJCQ.PCX"},  // café au lait: a long name
  };
  for (const Case& c : cases) WriteFileBytes(Utf8Path(c.host), c.host);
  std::set<std::string> want;
  for (const Case& c : cases) want.insert(c.listed);
  EXPECT_EQ(Listed(), want);
  for (const Case& c : cases) EXPECT_EQ(Read(c.listed), c.host) << c.host;
}

TEST_F(FileCases, DeviceNamesAreNeverOpened) {
  for (const char* name : {"CON.PCX", "nul.pcx", "COM1.SCR", "LPT1.PCX", "AUX"}) {
    SCOPED_TRACE(name);
    MakeLiteral(name, "picture bytes");
    ByteFile f;
    uint16_t handle = 0;
    if (OnWindows) {
      // The system would hand over the device, not the entry: neither is listed or opened.
      EXPECT_FALSE(ByteFileOpen(f, name));
      EXPECT_FALSE(DosOpen(name, handle));
      EXPECT_EQ(Read(name), "<not read>");
      EXPECT_FALSE(WriteFileAtomic(name, "x"));
      EXPECT_TRUE(Listed().empty());
    } else {
      // Elsewhere the names are ordinary.
      EXPECT_EQ(Read(name), "picture bytes");
      EXPECT_EQ(Listed().count(DosUpper(name)), 1u);
    }
  }
}

TEST_F(FileCases, BytesAreKeptExactlyBothWays) {
  const std::string bytes = std::string("line\nend\r\nlone\r") + '\x1a' + "\n\n" + '\0' + "tail";
  // Written: no CR added before LF, no end-of-file mark taken as the end.
  ASSERT_TRUE(WriteFileAtomic("MIRAKO.SAV", bytes));
  EXPECT_EQ(ReadFileBytes("MIRAKO.SAV"), bytes);
  // Read: every reader gets the bytes as they are.
  WriteFileBytes("P.PCX", bytes);
  EXPECT_EQ(Read("P.PCX"), bytes);
  ByteFile f;
  ASSERT_TRUE(ByteFileOpen(f, "P.PCX"));
  std::string got(bytes.size() + 8, '?');
  EXPECT_EQ(ByteFileRead(f, got.data(), static_cast<uint32_t>(got.size())),
            static_cast<int32_t>(bytes.size()));
  ByteFileClose(f);
  EXPECT_EQ(got.substr(0, bytes.size()), bytes);
  uint16_t handle = 0, n = 0;
  ASSERT_TRUE(DosOpen("P.PCX", handle));
  got.assign(bytes.size(), '?');
  ASSERT_TRUE(DosRead(handle, got.data(), static_cast<uint16_t>(got.size()), n));
  DosClose(handle);
  EXPECT_EQ(n, bytes.size());
  EXPECT_EQ(got, bytes);
}

}  // namespace
