// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Seeding the window program's play folder with the bundled pictures: what is copied, and that
// nothing of the player's is replaced.
#ifdef MIRAKO_HAVE_SDL_HOST
#include "hosts/sdl/play_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/files.hpp"
#include "support/support.hpp"

namespace {
namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // name -> contents

// An existing folder is accepted, so this can also add files to one that already holds some.
// Binary mode keeps the bytes as given, and Utf8Path carries names such as HÄST.SCR over to the
// platform's own path form.
void Put(const fs::path& folder, const Files& files) {
  fs::create_directories(folder);
  for (const auto& [name, text] : files) {
    std::ofstream(folder / Utf8Path(name), std::ios::binary) << text;
  }
}

// directory_iterator gives entries in no set order; the map sorts them by name, so a result can be
// compared directly with a literal. The folder must be flat, since each entry is opened as a file.
Files Read(const fs::path& folder) {
  Files files;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    files[Utf8FromPath(e.path().filename())] = text.str();
  }
  return files;
}

// One starting state and the state expected after a single seeding from the same bundled set.
struct SeedCase {
  const char* what;
  Files before;
  Files after;  // the mark file left out
};

// Seeds folder from bundled, as the game does once it is in the folder.
SeedResult SeedIn(const fs::path& folder, const fs::path& bundled) {
  // SeedPlayFolder is told only where the pictures come from and works on the current folder,
  // hence the change and the way back. A relative bundled path would be looked up inside folder,
  // because it is used after the change.
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  SeedResult r = SeedPlayFolder(bundled);
  fs::current_path(here);
  return r;
}

class PlayFolderSeed : public TempDirTest {
  // Clears the write fault that one of the tests sets. Done here, it also happens when an ASSERT
  // leaves that test before its own reset, so the fault can't reach the next test.
  void TearDown() override {
    FilesReset();
    TempDirTest::TearDown();
  }
};

TEST_F(PlayFolderSeed, CopiesOnlyWhatIsMissingAndNeverReplaces) {
  const Files bundled = {{"DOG.PCX", "dog"}, {"CAT.PCX", "cat"}, {"HÄST.SCR", "horse"}};
  const SeedCase cases[] = {
      {"a new, empty folder gets every picture", {}, bundled},
      {"a folder with only a save gets every picture, the save stays",
       {{"MIRAKO.SAV", "save"}},
       {{"DOG.PCX", "dog"}, {"CAT.PCX", "cat"}, {"HÄST.SCR", "horse"}, {"MIRAKO.SAV", "save"}}},
      {"an interrupted seeding is completed; a name in another case counts as there",
       {{"dog.pcx", "mine"}, {"CAT.PCX", "cat"}, {"OWN.PCX", "own"}},
       {{"dog.pcx", "mine"}, {"CAT.PCX", "cat"}, {"OWN.PCX", "own"}, {"HÄST.SCR", "horse"}}},
  };
  Put(Dir() / "bundled", bundled);
  int n = 0;
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case keeps one case's mark from stopping the next seeding; the å
    // puts a non-ASCII character in the path.
    const fs::path folder = Dir() / Utf8Path("spelare-" + std::to_string(n++) + "-å");
    Put(folder, c.before);
    SeedResult r = SeedIn(folder, Dir() / "bundled");
    EXPECT_TRUE(r.Problems.empty());
    EXPECT_TRUE(fs::exists(folder / SeededMark));
    Files after = Read(folder);
    // The mark's presence has just been checked, so it is taken out before the pictures are
    // compared.
    after.erase(SeededMark);
    EXPECT_EQ(after, c.after);
  }
}

TEST_F(PlayFolderSeed, OnceSeededARemovedPictureStaysRemovedUntilNoneIsLeft) {
  const Files bundled = {{"DOG.PCX", "dog"}, {"CAT.PCX", "cat"}};
  Put(Dir() / "bundled", bundled);
  const fs::path folder = Dir() / "play";
  fs::create_directories(folder);
  SeedIn(folder, Dir() / "bundled");
  fs::remove(folder / "DOG.PCX");
  // A size or content that differs from the bundled copy must not count as missing.
  std::ofstream(folder / "CAT.PCX", std::ios::binary) << "changed";
  EXPECT_TRUE(SeedIn(folder, Dir() / "bundled").Copied.empty());
  EXPECT_FALSE(fs::exists(folder / "DOG.PCX"));
  EXPECT_EQ(Read(folder)["CAT.PCX"], "changed");

  // With the last picture gone the mark no longer holds seeding back, and both come again,
  // reported in name order.
  fs::remove(folder / "CAT.PCX");
  EXPECT_EQ(SeedIn(folder, Dir() / "bundled").Copied,
            (std::vector<std::string>{"CAT.PCX", "DOG.PCX"}));
}

// A disk that fills: what is left is whole pictures only and no mark, and the next start with
// room completes the set and marks it.
TEST_F(PlayFolderSeed, AWriteCutShortLeavesNothingAndIsTriedAgain) {
  const Files bundled = {{"A.PCX", "small"}, {"B.PCX", std::string(5000, 'b')}};
  Put(Dir() / "bundled", bundled);
  const fs::path folder = Dir() / "play";
  fs::create_directories(folder);
  // A.PCX has 5 bytes and fits below the limit; B.PCX has 5000 and is cut off partway.
  FileFault.FailWriteAfterBytes = 100;
  SeedResult full = SeedIn(folder, Dir() / "bundled");
  EXPECT_EQ(full.Copied, std::vector<std::string>{"A.PCX"});
  ASSERT_EQ(full.Problems.size(), 1u);
  EXPECT_NE(full.Problems[0].find("could not copy B.PCX"), std::string::npos) << full.Problems[0];
  EXPECT_EQ(Read(folder), (Files{{"A.PCX", "small"}}));  // no part, no mark

  FilesReset();
  SeedResult room = SeedIn(folder, Dir() / "bundled");
  EXPECT_TRUE(room.Problems.empty());
  Files after = Read(folder);
  // erase returns how many entries it removed, so this checks that the mark is there and strips it
  // for the comparison below.
  EXPECT_EQ(after.erase(SeededMark), 1u);
  EXPECT_EQ(after, bundled);
}

TEST_F(PlayFolderSeed, EnteringMakesTheFolderAndRefusesAFile) {
  // Neither "a" nor the folder inside it exists yet, so both levels have to be made.
  const fs::path made = Dir() / "a" / Utf8Path("b-ö");
  std::string why;
  ASSERT_TRUE(EnterPlayFolder({Utf8FromPath(made), "", ""}, why)) << why;
  EXPECT_TRUE(fs::equivalent(fs::current_path(), made));

  Put(Dir(), {{"file", "x"}});
  EXPECT_FALSE(EnterPlayFolder({Utf8FromPath(Dir() / "file"), "", ""}, why));
  EXPECT_NE(why.find("is not a folder"), std::string::npos) << why;
}
}  // namespace
#endif
