// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The file layer under SavePuzzle: replacing MIRAKO.SAV only once the new one is complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/files.hpp"
#include "savefile/savefile.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

// Fixture for the tests that write to disk. They use bare relative names and create, replace and
// delete entries freely, so they depend on the current directory being one they may fill.
class SaveFileWrite : public TempDirTest {
 protected:
  void TearDown() override {
    // The file layer is reset first, then the base fixture does its own cleanup; an override
    // without the base call would skip that cleanup.
    FilesReset();
    TempDirTest::TearDown();
  }
};

TEST_F(SaveFileWrite, NeverWritesThroughALinkLeftUnderTheTemporaryName) {
  SKIP_ON_WINDOWS("making a symbolic link needs privileges there");
  fs::create_directory("elsewhere");
  WriteFileBytes("elsewhere/victim", "keep");
  // Opening the temporary name as it stands would follow this link and put "new" into the victim.
  fs::create_symlink("elsewhere/victim", "MIRAKO.SAV.$$$");
  ASSERT_TRUE(WriteFileAtomic("MIRAKO.SAV", "new"));
  EXPECT_EQ(ReadFileBytes("elsewhere/victim"), "keep");
  EXPECT_EQ(ReadFileBytes("MIRAKO.SAV"), "new");
  // symlink_status looks at the name itself, where a plain exists would follow a link to its
  // target.
  EXPECT_FALSE(fs::exists(fs::symlink_status("MIRAKO.SAV.$$$")));
}

TEST_F(SaveFileWrite, AStaleTemporaryOfAnyKindNeverBlocksASave) {
  // Whatever is left under the temporary name; the first one cannot be removed.
  struct Case {
    const char* what;
    // Run inside the loop, once the old save is in place, to create the leftover.
    std::function<void()> make;
    bool stays;      // what cannot be removed is left alone
    bool posixOnly;  // FIFOs, and links (which need privileges on Windows)
  };
  fs::create_directory("elsewhere");
  const Case cases[] = {
      {"directory with a file in it",
       [] {
         fs::create_directory("MIRAKO.SAV.$$$");
         WriteFileBytes("MIRAKO.SAV.$$$/inside", "keep");
       },
       true, false},
      {"empty directory", [] { fs::create_directory("MIRAKO.SAV.$$$"); }, false, false},
      // Removed on Windows too: its folder decides, as on POSIX systems.
      {"read-only file",
       [] {
         WriteFileBytes("MIRAKO.SAV.$$$", "half");
         fs::permissions("MIRAKO.SAV.$$$", fs::perms::owner_read);
       },
       false, false},
      {"FIFO", [] { ASSERT_TRUE(MakeFifo("MIRAKO.SAV.$$$")); }, false, true},
      {"link to a directory", [] { fs::create_directory_symlink("elsewhere", "MIRAKO.SAV.$$$"); },
       false, true},
      {"dangling link", [] { fs::create_symlink("elsewhere/none", "MIRAKO.SAV.$$$"); }, false,
       true},
  };
  // The cases share one folder, so each has to end with the temporary name free for the next one's
  // make.
  for (const Case& c : cases) {
    if (OnWindows && c.posixOnly) continue;
    SCOPED_TRACE(c.what);
    WriteFileBytes("MIRAKO.SAV", "old");
    c.make();
    ASSERT_TRUE(WriteFileAtomic("MIRAKO.SAV", "new"));
    EXPECT_EQ(ReadFileBytes("MIRAKO.SAV"), "new");
    ASSERT_TRUE(WriteFileAtomic("MIRAKO.SAV", "newer"));  // and the next save too
    EXPECT_EQ(ReadFileBytes("MIRAKO.SAV"), "newer");
    // Writing through either link would have left a file in here: the temporary itself, or "none"
    // from the dangling link.
    EXPECT_TRUE(fs::is_empty("elsewhere"));
    // Counts every name containing $$$, not just the usual one, so a temporary left under a
    // substitute name is caught too. A leftover that stays accounts for the 1.
    size_t temporaries = 0;
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().filename().string().find("$$$") != std::string::npos) ++temporaries;
    EXPECT_EQ(temporaries, c.stays ? 1u : 0u);
    if (c.stays) {
      if (fs::is_directory("MIRAKO.SAV.$$$")) {
        EXPECT_EQ(ReadFileBytes("MIRAKO.SAV.$$$/inside"), "keep");
      }
      // Access is restored before the removal, which has to succeed or the next case would find
      // the name taken.
      fs::permissions("MIRAKO.SAV.$$$", fs::perms::owner_all);
      fs::remove_all("MIRAKO.SAV.$$$");
    }
  }
}

TEST_F(SaveFileWrite, ReplacesTheFileWhateverItsCase) {
  // Where file names are case-sensitive these are two different names; reading the lower-case one
  // back shows that the existing file was replaced and no second one was put beside it.
  WriteFileBytes("mirako.sav", "old");
  ASSERT_TRUE(WriteFileAtomic("MIRAKO.SAV", "new"));
  EXPECT_EQ(ReadFileBytes("mirako.sav"), "new");
  EXPECT_FALSE(fs::exists("MIRAKO.SAV.$$$"));
}

TEST_F(SaveFileWrite, RefusesToReplaceADirectoryOrAReadOnlyFile) {
  fs::create_directory("MIRAKO.SAV");
  EXPECT_FALSE(WriteFileAtomic("MIRAKO.SAV", "new"));
  EXPECT_TRUE(fs::is_directory("MIRAKO.SAV"));
  // Frees the name for the second half, which needs an ordinary file there. fs::remove deletes a
  // directory only if it is empty.
  fs::remove("MIRAKO.SAV");

  WriteFileBytes("MIRAKO.SAV", "old");
  fs::permissions("MIRAKO.SAV", fs::perms::owner_read);
  EXPECT_FALSE(WriteFileAtomic("MIRAKO.SAV", "new"));
  // Comes after the refused attempt, since lifting the restriction earlier would remove the reason
  // for the refusal.
  fs::permissions("MIRAKO.SAV", fs::perms::owner_all);
  EXPECT_EQ(ReadFileBytes("MIRAKO.SAV"), "old");
  EXPECT_FALSE(fs::exists("MIRAKO.SAV.$$$"));
}

TEST(SaveFileSeeds, TheFuzzSeedsAreValidPuzzles) {
  // Without this count, an empty seed folder would pass with nothing checked.
  int seen = 0;
  for (const auto& e :
       fs::directory_iterator(fs::path(MIRAKO_SOURCE_DIR) / "fuzz/seeds/savefile")) {
    SavedPuzzle p;
    EXPECT_EQ(ParseSavedPuzzle(ReadFileBytes(e.path()), p), SaveFault::None) << e.path();
    ++seen;
  }
  EXPECT_GT(seen, 0);
}
