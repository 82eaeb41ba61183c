// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// mirako: the game in a window. It reads no configuration; its arguments are files to put into
// the play folder before the game starts.
//   mirako [FILE...] | --help | --version
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "frame/frame.hpp"
#include "hosts/sdl/play_folder.hpp"
#include "hosts/sdl/put_files.hpp"
#include "hosts/sdl/sdl_host.hpp"
#include "menus/picturemenu.hpp"
#include "platform/files.hpp"
#include "platform/program.hpp"
#include "platform/shown_name.hpp"

namespace {
constexpr const char* UsageLine = "usage: mirako [FILE...]\n";

int Help() {
  std::printf(
      "%s"
      "Starts the picture puzzle MIRAKO in a window. It plays in its picture folder: it lists\n"
      "the PCX and SCR pictures there and keeps the saved puzzle, MIRAKO.SAV, there.\n"
      "Each FILE is put into the picture folder first: a photo (JPEG, PNG, ...) converted as\n"
      "mirako-convert does by default, a PCX or SCR picture copied as it is. A name already\n"
      "taken there gets a free one; no file is replaced.\n"
      "  --help     this text\n"
      "  --version  the version\n",
      UsageLine);
  return 0;
}

// One line of the program's: the names in it as ShownName shows them.
void Say(FILE* to, const std::string& line) {
  std::fprintf(to, "mirako: %s\n", ShownName(line).c_str());
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") return Help();
    if (a == "--version") {
      std::printf("mirako %s\n", MIRAKO_VERSION);
      return 0;
    }
    if (a == "--") {
      for (++i; i < argc; ++i) files.emplace_back(argv[i]);
      break;
    }
    if (a.size() > 1 && a[0] == '-') {
      Say(stderr, "unknown option " + a);
      std::fputs(UsageLine, stderr);
      return 2;
    }
    files.push_back(a);
  }

  PlayFolder where = ChoosePlayFolder();
  std::string why = where.Error;
  if (why.empty() && EnterPlayFolder(where, why) && !where.Bundled.empty()) {
    SeedResult seeded = SeedPlayFolder(PathFromUtf8(where.Bundled));
    for (const std::string& p : seeded.Problems) Say(stderr, p);
  }
  if (!why.empty()) {
    Say(stderr, why);
    return 1;
  }

  const std::vector<PutLine> lines = PutFilesInPlayFolder(files, GamePhotoConverter());
  for (const PutLine& line : lines) Say(line.Ok ? stdout : stderr, line.Text);
  std::fflush(stdout);
  ForgetFolder();
  // A photo opened with the game becomes its puzzle: after the title the picture menu opens on
  // the first new picture, so one ENTER starts it.
  for (const PutLine& line : lines) {
    if (!line.Ok) continue;
    PictureList.WantedPicture = line.Name;
    break;
  }
  // Files dropped on the icon or opened from a file manager: the lines would reach nobody. The
  // box speaks the game's language.
  if (!lines.empty() && !OutputIsSeen()) {
    std::string text;
    bool failed = false;
    for (const PutLine& line : lines) {
      text += ShownName(line.Swedish) + "\n";
      failed = failed || !line.Ok;
    }
    SDL_ShowSimpleMessageBox(failed ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION,
                             "MIRAKO: files", text.c_str(), nullptr);
  }

  int code = 0;
  {
    SdlHost sdl;
    SetHost(&sdl);
    try {
      RunMirako();
    } catch (const ProgramHalt& h) {
      code = h.code;
    }
    SetHost(nullptr);
  }
  // The game ends at once in a folder without pictures: say where they are to be had.
  if (NoPictureFound())
    std::fprintf(stderr, "%s\n", NoPicturesHint(MIRAKO_PICTURES_DIR, MIRAKO_PLAY_DIR).c_str());
  return code;
}
