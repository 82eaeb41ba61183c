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

#include "support/support.hpp"

namespace {
namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // name -> contents

void Put(const fs::path& folder, const Files& files) {
  fs::create_directories(folder);
  for (const auto& [name, text] : files) {
    std::ofstream(folder / Utf8Path(name), std::ios::binary) << text;
  }
}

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

struct SeedCase {
  const char* what;
  Files before;
  Files after;  // the mark file left out
};

class PlayFolderSeed : public TempDirTest {};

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
    const fs::path folder = Dir() / Utf8Path("spelare-" + std::to_string(n++) + "-å");
    Put(folder, c.before);
    SeedResult r = SeedPlayFolder(folder, Dir() / "bundled");
    EXPECT_TRUE(r.Problems.empty());
    EXPECT_TRUE(fs::exists(folder / SeededMark));
    Files after = Read(folder);
    after.erase(SeededMark);
    EXPECT_EQ(after, c.after);
  }
}

TEST_F(PlayFolderSeed, OnceSeededARemovedPictureStaysRemovedUntilNoneIsLeft) {
  const Files bundled = {{"DOG.PCX", "dog"}, {"CAT.PCX", "cat"}};
  Put(Dir() / "bundled", bundled);
  const fs::path folder = Dir() / "play";
  fs::create_directories(folder);
  SeedPlayFolder(folder, Dir() / "bundled");
  fs::remove(folder / "DOG.PCX");
  std::ofstream(folder / "CAT.PCX", std::ios::binary) << "changed";
  EXPECT_TRUE(SeedPlayFolder(folder, Dir() / "bundled").Copied.empty());
  EXPECT_FALSE(fs::exists(folder / "DOG.PCX"));
  EXPECT_EQ(Read(folder)["CAT.PCX"], "changed");

  fs::remove(folder / "CAT.PCX");
  EXPECT_EQ(SeedPlayFolder(folder, Dir() / "bundled").Copied,
            (std::vector<std::string>{"CAT.PCX", "DOG.PCX"}));
}

TEST_F(PlayFolderSeed, EnteringMakesTheFolderAndRefusesAFile) {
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
