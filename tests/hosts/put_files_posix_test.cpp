// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Files given to the game: converted or copied into the play folder under free names, each with
// its line, and then in the picture menu under those names. Photos are made by ImageMagick.
#ifdef MIRAKO_HAVE_SDL_HOST
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "hosts/sdl/put_files.hpp"
#include "support/picmenu_text.hpp"
#include "support/picture_fixtures.hpp"
#include "support/support.hpp"

namespace {
namespace fs = std::filesystem;

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ShowsItem(const ScriptSnap& snap, int i, const std::string& name) {
  return SnapShowsText(snap, 133, 13 * i + 11, std::to_string(i) + ". " + name, i == 1 ? 15 : 0,
                       i == 1 ? 0 : 15);
}

class PutFiles : public TempDirTest {};

TEST_F(PutFiles, PhotosAndPicturesGoInUnderFreeNamesAndShowInTheMenu) {
  int status = -1;
  RunCommand("convert -version >/dev/null 2>&1", &status);
  if (status != 0 || !GamePhotoConverter()) GTEST_SKIP() << "no ImageMagick or no photo decoders";
  fs::create_directories("in");
  RunCommand("convert -size 320x240 gradient:red-blue in/holiday.jpg && "
             "convert -size 200x100 plasma:fractal -seed 3 in/beach.png",
             &status);
  ASSERT_EQ(status, 0);
  // The player's own DOG.PCX is there; another dog.pcx is given.
  WritePcxPicture("DOG", ColourfulPicture());
  const std::string mine = Contents("DOG.PCX");
  fs::copy_file("DOG.PCX", "in/dog.pcx");
  {
    std::ofstream out("in/dog.pcx", std::ios::binary | std::ios::in);
    out.seekp(200);
    out << "different";
  }
  std::ofstream("in/broken.jpg", std::ios::binary) << "\xFF\xD8\xFF\xE0 not really a JPEG";
  fs::copy_file(fs::path(MIRAKO_SOURCE_DIR) / "pictures" / "HAVET.SCR", "in/sea.scr");
  const std::string in = fs::absolute("in").string() + "/";

  std::vector<PutLine> lines = PutFilesInPlayFolder(
      {in + "holiday.jpg", in + "beach.png", in + "dog.pcx", in + "broken.jpg", in + "none.scr",
       in + "sea.scr"},
      GamePhotoConverter());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].Text, in + "holiday.jpg: put into the picture folder as HOLIDAY.PCX");
  EXPECT_EQ(lines[1].Text, in + "beach.png: put into the picture folder as BEACH.PCX");
  EXPECT_EQ(lines[2].Text, in + "dog.pcx: put into the picture folder as DOG2.PCX");
  EXPECT_FALSE(lines[3].Ok);
  EXPECT_EQ(lines[3].Text.rfind(in + "broken.jpg: ", 0), 0u) << lines[3].Text;
  EXPECT_EQ(lines[4].Text, in + "none.scr: no such file");
  EXPECT_EQ(lines[5].Text, in + "sea.scr: put into the picture folder as SEA.SCR");
  // The message box's lines, in the game's Swedish.
  EXPECT_EQ(lines[0].Swedish, in + "holiday.jpg: finns nu som HOLIDAY.PCX i bildvalet (F2)");
  EXPECT_EQ(lines[3].Swedish, in + "broken.jpg: ingen bild som spelet kan läsa");
  EXPECT_EQ(lines[4].Swedish, in + "none.scr: filen finns inte");
  EXPECT_EQ(Contents("DOG.PCX"), mine);
  EXPECT_EQ(Contents("DOG2.PCX"), Contents("in/dog.pcx"));
  EXPECT_FALSE(fs::exists("BROKEN.PCX"));

  ScriptResult r = RunGame("key ENTER\nkey F2\nsnap list.png\nkey ESC\n", KeysOnly());
  ASSERT_EQ(r.Snaps.size(), 1u) << r.Error;
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 1, "BEACH"));
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 2, "DOG"));
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 3, "DOG2"));
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 4, "HOLIDAY"));
  EXPECT_TRUE(ShowsItem(r.Snaps[0], 5, "SEA"));
}

TEST_F(PutFiles, APictureBeyondTheMenusNamesSaysSo) {
  for (int i = 0; i < 23; ++i) WritePcxPicture("A" + std::to_string(10 + i), ColourfulPicture());
  WritePcxPicture("SRC", ColourfulPicture());
  fs::create_directories("in");
  fs::rename("SRC.PCX", "in/Z.PCX");
  fs::copy_file("in/Z.PCX", "in/0.PCX");
  std::vector<PutLine> lines = PutFilesInPlayFolder({"in/Z.PCX", "in/0.PCX"}, nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Text, "in/Z.PCX: put into the picture folder as Z.PCX; the picture menu lists "
                           "only the first 23 pictures by name, and not this one");
  // 0.PCX sorts first and pushes the last listed picture out of the menu: its line says which.
  EXPECT_EQ(lines[1].Text,
            "in/0.PCX: put into the picture folder as 0.PCX; A32.PCX no longer "
            "shows in the picture menu, which lists only the first 23 pictures by "
            "name");
  EXPECT_EQ(lines[0].Swedish, "in/Z.PCX: finns nu som Z.PCX i bildvalet (F2); bildvalet visar bara "
                              "de 23 första bilderna efter namn, och inte den här");
  EXPECT_EQ(lines[1].Swedish, "in/0.PCX: finns nu som 0.PCX i bildvalet (F2); A32.PCX syns inte "
                              "längre i bildvalet, som visar bara de 23 första bilderna efter namn");
}

// Names Windows keeps for devices are never made: the file takes the next free name, and its
// line says nothing of the menu, which lists it.
TEST_F(PutFiles, ADeviceNameIsPassedOver) {
  WritePcxPicture("SRC", ColourfulPicture());
  fs::create_directories("in");
  std::vector<std::string> given;
  for (const char* name : {"con.pcx", "Aux.pcx", "com1.pcx", "LPT9.pcx", "nul.pcx"}) {
    fs::copy_file("SRC.PCX", fs::path("in") / name);
    given.push_back(std::string("in/") + name);
  }
  std::vector<PutLine> lines = PutFilesInPlayFolder(given, nullptr);
  const char* want[] = {"CON2.PCX", "AUX2.PCX", "COM12.PCX", "LPT92.PCX", "NUL2.PCX"};
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(lines[i].Text, given[i] + ": put into the picture folder as " + want[i]);
    EXPECT_TRUE(fs::exists(want[i])) << want[i];
  }
}

// Two games started together, each given another pic.pcx: each claims a free name by creating
// it exclusively, so both pictures go in, under PIC.PCX and PIC2.PCX.
TEST_F(PutFiles, TwoGamesAtOnceBothAddTheirPictures) {
  WritePcxPicture("SRC", ColourfulPicture());
  fs::create_directories("in");
  fs::rename("SRC.PCX", "in/pic.pcx");
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    fs::remove("PIC.PCX");
    fs::remove("PIC2.PCX");
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    char byte = 0;
    if (child == 0) {
      close(go[1]);
      // Both start at once: the child when the parent lets it go, the parent just after.
      if (read(go[0], &byte, 1) != 1) _exit(3);
      _exit(PutFilesInPlayFolder({"in/pic.pcx"}, nullptr)[0].Ok ? 0 : 1);
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    close(go[1]);
    std::vector<PutLine> mine = PutFilesInPlayFolder({"in/pic.pcx"}, nullptr);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(mine[0].Ok) << mine[0].Text;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists("PIC.PCX") && fs::exists("PIC2.PCX"));
  }
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().extension() == ".part", false) << e.path();
}
}  // namespace
#endif
