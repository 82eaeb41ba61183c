// The file layer under SavePuzzle: replacing MIRAKO.SAV only once the new one is complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.hpp"
#include "savefile/savefile.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

class SaveFileWrite : public TempDirTest {
 protected:
  void TearDown() override {
    FilesReset();
    TempDirTest::TearDown();
  }
};

TEST_F(SaveFileWrite, NeverWritesThroughALinkLeftUnderTheTemporaryName) {
  SKIP_ON_WINDOWS("making a symbolic link needs privileges there");
  fs::create_directory("elsewhere");
  WriteFileBytes("elsewhere/victim", "keep");
  fs::create_symlink("elsewhere/victim", "MIRAKO.SAV.$$$");
  ASSERT_TRUE(WriteFileAtomic("MIRAKO.SAV", "new"));
  EXPECT_EQ(ReadFileBytes("elsewhere/victim"), "keep");
  EXPECT_EQ(ReadFileBytes("MIRAKO.SAV"), "new");
  EXPECT_FALSE(fs::exists(fs::symlink_status("MIRAKO.SAV.$$$")));
}

TEST_F(SaveFileWrite, ReplacesTheFileWhateverItsCase) {
  WriteFileBytes("mirako.sav", "old");
  ASSERT_TRUE(WriteFileAtomic("MIRAKO.SAV", "new"));
  EXPECT_EQ(ReadFileBytes("mirako.sav"), "new");
  EXPECT_FALSE(fs::exists("MIRAKO.SAV.$$$"));
}

TEST_F(SaveFileWrite, RefusesToReplaceADirectoryOrAReadOnlyFile) {
  fs::create_directory("MIRAKO.SAV");
  EXPECT_FALSE(WriteFileAtomic("MIRAKO.SAV", "new"));
  EXPECT_TRUE(fs::is_directory("MIRAKO.SAV"));
  fs::remove("MIRAKO.SAV");

  WriteFileBytes("MIRAKO.SAV", "old");
  fs::permissions("MIRAKO.SAV", fs::perms::owner_read);
  EXPECT_FALSE(WriteFileAtomic("MIRAKO.SAV", "new"));
  fs::permissions("MIRAKO.SAV", fs::perms::owner_all);
  EXPECT_EQ(ReadFileBytes("MIRAKO.SAV"), "old");
  EXPECT_FALSE(fs::exists("MIRAKO.SAV.$$$"));
}

TEST(SaveFileSeeds, TheFuzzSeedsAreValidPuzzles) {
  int seen = 0;
  for (const auto& e :
       fs::directory_iterator(fs::path(MIRAKO_SOURCE_DIR) / "fuzz/seeds/savefile")) {
    SavedPuzzle p;
    EXPECT_EQ(ParseSavedPuzzle(ReadFileBytes(e.path()), p), SaveFault::None) << e.path();
    ++seen;
  }
  EXPECT_GT(seen, 0);
}
