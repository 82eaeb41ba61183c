// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Entries only POSIX systems have in a picture folder: FIFOs, device nodes and symbolic links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "support/picture_fixtures.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

namespace {

// Tells whether anything opened a file since the watch was set (a link is watched at its target).
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ok_ = fd_ >= 0 && ::inotify_add_watch(fd_, path.c_str(), IN_OPEN) >= 0;
  }
  ~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Ok() const { return ok_; }
  bool Opened() {
    char events[4096];
    return ::read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

// Every way the readers open a file; true when any of them did.
bool AnyReaderOpens(const std::string& dosName) {
  ByteFile f;
  bool opened = ByteFileOpen(f, dosName);
  ByteFileClose(f);
  uint16_t handle;
  if (DosOpen(dosName, handle)) {
    DosClose(handle);
    opened = true;
  }
  std::string text;
  return opened || ReadWholeFile(dosName, text, 100) != FileStatus::Missing;
}

TEST(FilesSpecial, NothingButARegularFileIsEverOpened) {
  PictureDir dir;
  fs::create_directory("sub");
  ASSERT_EQ(::mkfifo("pipe.pcx", 0600), 0);
  ASSERT_EQ(::mkfifo("sub/fifo", 0600), 0);
  fs::create_symlink("sub/fifo", "tofifo.scr");
  struct Case {
    std::string host, listed, watched;
  };
  std::vector<Case> cases = {{"pipe.pcx", "PIPE.PCX", "pipe.pcx"},
                             {"tofifo.scr", "TOFIFO.SCR", "sub/fifo"}};
  // Device nodes need root (as in CI); the null device has no effects of its own to fear.
  if (::mknod("null.pcx", S_IFCHR | 0600, makedev(1, 3)) == 0) {
    fs::create_symlink("null.pcx", "tonull.pcx");
    cases.push_back({"null.pcx", "NULL.PCX", "null.pcx"});
    cases.push_back({"tonull.pcx", "TONULL.PCX", "null.pcx"});
  } else {
    std::printf("not root: device nodes left out\n");
  }
  for (const Case& c : cases) {
    OpenWatch watch(c.watched);
    ASSERT_TRUE(watch.Ok()) << c.watched;
    EXPECT_FALSE(AnyReaderOpens(c.listed)) << c.host;
    EXPECT_FALSE(watch.Opened()) << c.host << " was opened";
  }
  std::vector<std::string> listed = SearchNames();
  for (const Case& c : cases)
    EXPECT_EQ(std::count(listed.begin(), listed.end(), c.listed), 1) << c.host;
}

TEST(FilesSpecial, ALinkInTheFolderIsFollowedToARegularFileOnly) {
  PictureDir dir;
  fs::create_directory("sub");
  WriteTestFile("sub/real.pcx", {'p', 'i', 'c'});
  fs::create_symlink("sub/real.pcx", "Outside.pcx");
  fs::create_symlink("sub", "dir.pcx");
  fs::create_symlink("sub/none.pcx", "dangling.pcx");

  EXPECT_EQ(SearchNames(),
            (std::vector<std::string>{"DANGLING.PCX", "DIR.PCX", "OUTSIDE.PCX", "SUB"}));
  std::string text;
  EXPECT_EQ(ReadWholeFile("OUTSIDE.PCX", text, 100), FileStatus::Ok);
  EXPECT_EQ(text, "pic");
  uint8_t attr = 0;
  ASSERT_EQ(GetFAttr("C:\\DIR.PCX", attr), 0);
  EXPECT_EQ(attr & faDirectory, faDirectory);
  EXPECT_FALSE(AnyReaderOpens("DIR.PCX"));
  EXPECT_FALSE(AnyReaderOpens("DANGLING.PCX"));
  // The link's target is reached only through the entry: its own path is never a name.
  EXPECT_FALSE(AnyReaderOpens("sub/real.pcx"));
  EXPECT_FALSE(AnyReaderOpens("SUB\\REAL.PCX"));
}

}  // namespace
