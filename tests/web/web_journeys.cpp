// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// web-journeys OUTDIR PICTURES: writes the journeys the page is driven through, one script each
// (OUTDIR/NAME.txt; a journey of two runs in the same folder has NAME.1.txt and NAME.2.txt). The
// web test replays each in the browser and through mirako-script and compares the snaps. The
// solving journey needs the board the fixed clock deals, so it is played here first.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/script/script_host.hpp"
#include "support/game_fixtures.hpp"
#include "support/save_fixtures.hpp"

namespace fs = std::filesystem;

namespace {
// The clock both sides start from (mirako-script --clock, the page's ?clock=).
const char* const StartClock = "12:00:00";

void Write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string Snap(const std::string& name) { return "snap " + name + ".png\n"; }

// Plays deal in a copy of the pictures and returns the keys (or clicks) that solve the board it
// leaves.
std::string SolveFrom(const std::string& deal, const fs::path& out, const fs::path& pictures,
                      bool clicks = false) {
  fs::path work = out / "deal";
  fs::remove_all(work);
  fs::create_directories(work);
  for (const auto& e : fs::directory_iterator(pictures)) {
    std::string ext = e.path().extension().string();
    if (ext == ".PCX" || ext == ".SCR") fs::copy_file(e.path(), work / e.path().filename());
  }
  fs::path here = fs::current_path();
  fs::current_path(work);
  ScriptOptions options;
  options.Clock = StartClock;
  ScriptResult r = RunScript(deal, options);
  std::string solve = r.ExitStatus != 3 ? "" : clicks ? SolveByClicksScript() : SolveByKeysScript();
  fs::current_path(here);
  fs::remove_all(work);
  if (solve.empty()) std::fprintf(stderr, "web-journeys: dealing failed: %s\n", r.Error.c_str());
  return solve;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: web-journeys OUTDIR PICTURES\n");
    return 2;
  }
  fs::path out = fs::absolute(argv[1]), pictures = fs::absolute(argv[2]);
  fs::create_directories(out);

  // The title and each menu, by keys.
  Write(out / "menus.txt", Snap("title") + "key ENTER\n" + Snap("bar") + "key F1\n" + Snap("help") +
                               "key ESC\nkey F2\n" + Snap("pictures") + "key ESC\nkey F3\n" +
                               Snap("levels") + "key ESC\nkey F4\n" + Snap("about") +
                               "key ESC\nkey RIGHT\n" + Snap("closed"));

  // A picture (with a palette of its own) chosen by key, each level, swaps and TAB.
  std::string keys = "key ENTER\nkey F2\nkey DOWN 2\n" + Snap("chosen") + "key ENTER\n";
  for (int level = 1; level <= 4; ++level) {
    std::string l = std::to_string(level);
    keys += (level == 1 ? "key F3\n" : "key ESC\nkey F3\n") + std::string("type ") + l +
            "\nkey ENTER\n" + Snap("level" + l);
  }
  keys += "key ENTER\nkey RIGHT\nkey DOWN\nkey ENTER\n" + Snap("swapped") + "key TAB\n" +
          Snap("whole") + "key ENTER\n" + Snap("back") + "key HOME\nkey ENTER\nkey PGDN 3\n" +
          "key ENTER\n" + Snap("diagonal");
  Write(out / "keys.txt", keys);

  // The same by the mouse: the bar, a picture, a level, swaps by clicks, the right button.
  Write(out / "mouse.txt", "click left 320 175\n" + Snap("left-title") + "click left 170 4\n" +
                               Snap("bar-click") + "click left 150 41\n" + Snap("picked") +
                               "click left 330 4\nmove 380 30\n" + Snap("levels-hover") +
                               "click left 380 30\n" + Snap("board") +
                               "click left 40 40\nclick left 300 200\n" + Snap("clicked-swap") +
                               "click right\n" + Snap("right-menu"));

  // A puzzle saved and the program left; a new run (a reload) loads it.
  Write(out / "save.1.txt",
        TitleToLevel(2) + "key ENTER\nkey PGDN\nkey ENTER\n" + SaveFromPlay + QuitFromMenu);
  Write(out / "save.2.txt", "key ENTER\nkey F3\ntype 5\nkey ENTER\n" + Snap("loaded"));

  // Keys the game gives no meaning to, then a menu as usual.
  Write(out / "junk.txt",
        "key ENTER\nkey q\nkey z\nkey %\nkey F9\nkey F10\nkey F2\n" + Snap("junk"));

  // A 40-piece puzzle solved (the fanfare), and a 280-piece one (the long replay for timing).
  std::string deal40 = TitleToLevel(1), solve40 = SolveFrom(deal40, out, pictures);
  std::string deal280 = TitleToLevel(3), solve280 = SolveFrom(deal280, out, pictures);
  if (solve40.empty() || solve280.empty()) return 1;
  Write(out / "fanfare.txt", deal40 + solve40 + Snap("solved"));

  // The same solved with the page reloaded on the way (the tab keeps its game): with the frame
  // moved away from a first selection's mark, in the whole picture (TAB), after the fanfare.
  size_t cut = 0, enters = 0, total = 0;
  for (size_t at = solve40.find("key ENTER\n"); at != std::string::npos;
       at = solve40.find("key ENTER\n", at + 1)) {
    ++total;
  }
  for (size_t at = 0; at < solve40.size(); at = solve40.find('\n', at) + 1) {
    if (solve40.compare(at, 10, "key ENTER\n") == 0 && ++enters > total / 2 && enters % 2 == 1) {
      cut = solve40.find('\n', solve40.find('\n', at) + 1) + 1;  // and the next move
      break;
    }
  }
  Write(out / "reload.txt", deal40 + solve40.substr(0, cut) + Snap("r-mark") + "key TAB\n" +
                                Snap("r-whole") + "key ENTER\n" + solve40.substr(cut) +
                                Snap("r-solved") + "key ESC\n" + Snap("r-menu"));

  // On a phone: taps for clicks, a long press for the right button, the key strip for keys. A
  // picture and the 40-piece level by taps, the menu bar by a long press and by ESC, the whole
  // picture by TAB, a save and a load by taps (level menu items 6 and 5), then solved by taps.
  std::string tapDeal = "click left 320 175\n" + Snap("p-title") + "click left 170 4\n" +
                        Snap("p-pictures") + "click left 150 41\n" + Snap("p-picked") +
                        "click left 330 4\n" + Snap("p-levels") + "click left 380 30\n" +
                        Snap("p-board");
  std::string tapSolve = SolveFrom(tapDeal, out, pictures, true);
  if (tapSolve.empty()) return 1;
  Write(out / "phone.txt", tapDeal + "click right\n" + Snap("p-long") + "key ESC\n" +
                               Snap("p-play") + "key ESC\n" + Snap("p-esc") + "key ESC\nkey TAB\n" +
                               Snap("p-whole") + "key ENTER\nkey ESC\nclick left 330 4\n" +
                               "click left 300 91\n" + Snap("p-saved") + "click left 330 4\n" +
                               "click left 300 78\n" + Snap("p-loaded") + tapSolve +
                               Snap("p-solved"));

  // Two tabs each saving a puzzle of their own (the page's folder shared between them).
  Write(out / "tab-a.txt", TitleToLevel(2) + "key ENTER\nkey PGDN\nkey ENTER\n" + SaveFromPlay);
  Write(out / "tab-b.txt", TitleToLevel(1) + "key ENTER\nkey RIGHT\nkey ENTER\n" + SaveFromPlay);
  Write(out / "long.txt", deal280 + solve280 + "key ESC\n" + QuitFromMenu);
  return 0;
}
