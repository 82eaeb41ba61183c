// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The window program on an X server without a GPU (Xvfb) and without any display: the title's
// solved note as another X client reads it, the refusal without a screen, and the line for a
// folder without pictures. POSIX only: the tests start the programs and the server themselves.
#if defined(MIRAKO_HAVE_SDL_HOST) && !defined(_WIN32)
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/frame.hpp"
#include "hosts/sdl/sdl_host.hpp"
#include "platform/host.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/program.hpp"
#include "sdl_test_util.hpp"
#include "support/picture_fixtures.hpp"
#include "support/support.hpp"
#include "support/xvfb.hpp"

// Last: its X headers define None, Status and more as macros.
#include <SDL_syswm.h>

namespace {

// The program with no display at all, as from a remote shell: the refusal line, exit code 0, at
// once (SDL would otherwise take its in-memory driver and the game would run unseen). A driver
// the player names is used even if it shows nothing.
TEST(SdlProgram, NoScreenIsRefusedAtOnceUnlessTheDriverIsAsked) {
  ScopedTempDir dir;
  WritePcxPicture("BILD", FlatPicture(3));
  const std::string prog = ShellQuote(std::string(MIRAKO_BINARY_DIR) + "/mirako");
  const std::string bare = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
  struct Case {
    const char* name;
    std::string env;
  } cases[] = {
      {"no display", bare},
      {"no display, no runtime folder", bare + "-u XDG_RUNTIME_DIR "},
      {"an X display that is not there", bare + "DISPLAY=:9999 "},
  };
  const std::string refusal = "MIRAKO behöver grafikkort för EGA eller VGA för att kunna köras.\n";
  for (const Case& c : cases) {
    int status = -1;
    auto start = std::chrono::steady_clock::now();
    std::string out =
        RunCommand(c.env + "SDL_AUDIODRIVER=dummy timeout 10 " + prog + " 2>&1", &status);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(out, refusal) << c.name;  // nothing on stderr either
    EXPECT_LT(s, 1.0) << c.name;
  }
  // Asked for: the dummy driver runs the game (the title waits for a key; timeout ends it).
  int status = -1;
  std::string out = RunCommand(
      bare + "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 1 " + prog + " 2>/dev/null",
      &status);
  EXPECT_NE(out, refusal);
}

// The title of this process's window as the X server has it (both the old property and the one
// window managers show), read by another client: "" when the two differ.
std::string XWindowName() {
  std::string out = RunCommand("for w in $(xdotool search --pid " + std::to_string(::getpid()) +
                               " '' 2>/dev/null); do LC_ALL=C.UTF-8 xprop -id $w -notype WM_NAME "
                               "_NET_WM_NAME; done 2>/dev/null");
  auto value = [&](const std::string& key) {
    size_t at = out.find("\n" + key + " = \"");
    if (at == std::string::npos) return std::string("(no " + key + ")");
    at += key.size() + 5;
    return out.substr(at, out.find("\"\n", at) - at);
  };
  out = "\n" + out;
  std::string wm = value("WM_NAME"), net = value("_NET_WM_NAME");
  return wm == net ? wm : wm + " / " + net;
}

// The game in a window on an X server, each step given when the game goes idle.
class XWindowGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0) {
      GTEST_SKIP() << "needs Xvfb and xdotool";
    }
    server_ = std::make_unique<Xvfb>();
    if (server_->Display().empty()) GTEST_SKIP() << "Xvfb did not start";
    const char* d = std::getenv("DISPLAY");
    old_display_ = d ? d : "";
    setenv("DISPLAY", server_->Display().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");  // the program's own choice: the X display
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ResetAllState();
  }
  void TearDown() override {
    SetHost(nullptr);
    SetQuitHandler(nullptr);
    if (old_display_.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", old_display_.c_str(), 1);
    UseDummyDrivers();
  }
  // Runs the game until the steps are used up (then the window is closed).
  void Run(SdlHost& host, std::deque<std::function<void()>> steps) {
    host.OnIdle = [&] {
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
      SDL_Event e{};
      e.type = SDL_QUIT;
      if (steps.empty()) {
        SDL_PushEvent(&e);
        return;
      }
      auto step = std::move(steps.front());
      steps.pop_front();
      step();
    };
    SetHost(&host);
    testing::internal::CaptureStdout();
    try {
      RunMirako();
    } catch (const ProgramHalt&) {
    }
    testing::internal::GetCapturedStdout();
  }
  static std::function<void()> Key(SDL_Keycode sym, SDL_Scancode sc) {
    return [=] {
      SDL_Event e = KeyDown(sym, sc);
      SDL_PushEvent(&e);
    };
  }
  static std::function<void()> Type(const char* text) {
    return [=] {
      SDL_Event e = Text(text);
      SDL_PushEvent(&e);
    };
  }

 private:
  std::unique_ptr<Xvfb> server_;
  std::string old_display_;
};

// A picture and a saved 40-piece puzzle of it with cells (0, 0) and (1, 0) swapped.
void WriteOneSwapFromSolved() {
  WritePcxPicture("BILD", ColourfulPicture());
  std::string save = "BILD\r\nPCX\r\n5\r\n8\r\n80\r\n70\r\n2\r\n1";
  for (int s = 3; s <= 40; ++s) save += "\r\n" + std::to_string(s);
  WriteFileBytes("MIRAKO.SAV", save);
}

// A saved puzzle one swap from solved: loading it and making the swap puts the note in the
// window's title; the next swap takes it away again.
TEST_F(XWindowGame, TitleSaysSolvedUntilTheNextSwap) {
  ScopedTempDir dir;
  WriteOneSwapFromSolved();

  SdlHost host;
  std::vector<std::string> titles;
  auto enter = Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
  std::deque<std::function<void()>> steps;
  // The title as it stands, then the next input.
  auto title_then = [&](std::function<void()> input) {
    steps.push_back([&titles, input] {
      titles.push_back(XWindowName());
      input();
    });
  };
  steps.push_back(enter);                          // the title screen
  steps.push_back(Key(SDLK_F3, SDL_SCANCODE_F3));  // the bar's third menu
  steps.push_back(Type("5"));                      // load
  steps.push_back(enter);                          // the saved puzzle, in play
  title_then(enter);                               // select (0, 0)
  steps.push_back(Key(SDLK_RIGHT, SDL_SCANCODE_RIGHT));
  steps.push_back(enter);  // swap with (1, 0): solved
  title_then(enter);
  steps.push_back(Key(SDLK_LEFT, SDL_SCANCODE_LEFT));
  steps.push_back(enter);  // swap back: one swap from solved again
  title_then([] {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  });
  Run(host, std::move(steps));
  EXPECT_EQ(titles, (std::vector<std::string>{"MIRAKO", "MIRAKO – löst!", "MIRAKO"}));
}

// The window destroyed behind the program's back (another client may do that): the X server
// answers the program's own destroy at its end with BadWindow, which must not end it with
// status 1 before its closing line.
TEST_F(XWindowGame, AnXErrorAtTheEndDoesNotEndTheProgram) {
  EXPECT_EXIT(
      {
        SdlHost host;
        if (!host.OpenDisplay()) std::_Exit(2);
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (!SDL_GetWindowWMInfo(host.Window(), &wm) || wm.subsystem != SDL_SYSWM_X11)
          std::_Exit(3);
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        auto destroy =
            reinterpret_cast<int (*)(void*, unsigned long)>(dlsym(x11, "XDestroyWindow"));
        auto sync = reinterpret_cast<int (*)(void*, int)>(dlsym(x11, "XSync"));
        if (!destroy || !sync) std::_Exit(4);
        destroy(wm.info.x11.display, wm.info.x11.window);
        sync(wm.info.x11.display, 0);
        host.CloseDisplay();
        std::fputs("closing line\n", stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "closing line");
}

// A click made while the fanfare plays: the program reads no button then, so it selects nothing,
// and the next selection (the keyboard's) is a first one, which leaves the solved board as it
// is: pixel for pixel the board of a pointer that only moved. A button still held when the
// fanfare ends is seen held: let go, it selects, and the keyboard's selection swaps.
TEST_F(XWindowGame, AClickDuringTheFanfareIsNeverSeen) {
  ScopedTempDir dir;
  WriteOneSwapFromSolved();
  // The board after the solving swap and one selection, with the mouse moved onto cell (4, 3)
  // 300 ms into the fanfare and there given the buttons in order.
  auto board_after = [&](std::vector<Uint32> buttons) {
    SdlHost host;
    host.KeepFrames = true;
    std::vector<uint32_t> board;
    auto enter = Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
    std::deque<std::function<void()>> steps = {enter,     Key(SDLK_F3, SDL_SCANCODE_F3),
                                               Type("5"), enter,
                                               enter,     Key(SDLK_RIGHT, SDL_SCANCODE_RIGHT)};
    static std::vector<SDL_Event> during;  // pushed by the timer's thread
    steps.push_back([&host, &buttons, enter] {
      int w, h, wx, wy;
      SDL_GetWindowSize(host.Window(), &w, &h);
      PageToWindow(EgaViewRect(w, h), 4 * 80 + 40, 3 * 70 + 35, wx, wy);
      during.assign(1, SDL_Event{});
      during[0].type = SDL_MOUSEMOTION;
      during[0].motion.x = wx;
      during[0].motion.y = wy;
      for (Uint32 type : buttons) {
        SDL_Event b{};
        b.type = type;
        b.button.button = SDL_BUTTON_LEFT;
        during.push_back(b);
      }
      enter();  // the solving swap: the fanfare
      SDL_AddTimer(
          300,
          [](Uint32, void*) -> Uint32 {
            for (SDL_Event& e : during) SDL_PushEvent(&e);
            return 0;
          },
          nullptr);
    });
    if (buttons.size() == 1) {  // let go after the fanfare: the press was seen, the click selects
      steps.push_back([] {
        SDL_Event b{};
        b.type = SDL_MOUSEBUTTONUP;
        b.button.button = SDL_BUTTON_LEFT;
        SDL_PushEvent(&b);
      });
    }
    // A selection: the first of a swap, unless the click was taken as one.
    steps.push_back(Key(SDLK_DOWN, SDL_SCANCODE_DOWN));
    steps.push_back(enter);
    steps.push_back([&host, &board] {
      HostPresentNow();
      board = host.LastFrame();
      SDL_Event e{};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
    });
    Run(host, std::move(steps));
    EXPECT_EQ(board.size(), 640u * 350u);
    return board;
  };
  const std::vector<uint32_t> moved = board_after({});
  const std::vector<uint32_t> clicked = board_after({SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP});
  EXPECT_TRUE(moved == clicked) << "the click during the fanfare changed the board";
  const std::vector<uint32_t> held = board_after({SDL_MOUSEBUTTONDOWN});
  EXPECT_FALSE(moved == held) << "a button held past the fanfare was not seen";
}

// The program in a folder without pictures, driven through the X server: ENTER ends the title, F2
// opens the picture menu, which has none, ENTER ends the program. After the closing line, one
// line on standard error says where the pictures are.
TEST_F(XWindowGame, AFolderWithoutPicturesPointsToTheBundledOnes) {
  ScopedTempDir dir;
  const std::string prog = ShellQuote(std::string(MIRAKO_BINARY_DIR) + "/mirako");
  int status = -1;
  RunCommand("(timeout 20 " + prog +
                 " >out.txt 2>err.txt; echo $? >status.txt) & "
                 "for i in $(seq 200); do w=$(xdotool search --onlyvisible --name '^MIRAKO$' "
                 "2>/dev/null | head -1); [ -n \"$w\" ] && break; sleep 0.05; done; "
                 "for k in Return F2 Return; do xdotool key --window \"$w\" $k 2>/dev/null; sleep "
                 "0.1; done; "
                 "wait",
             &status);
  EXPECT_EQ(ReadFileBytes("status.txt"), "0\n");
  EXPECT_EQ(ReadFileBytes("out.txt"), "Tack för att du har spelat MIRAKO version 1.00.\n");
  EXPECT_EQ(ReadFileBytes("err.txt"), NoPicturesHint(MIRAKO_PICTURES_DIR) + "\n");
  EXPECT_NE(NoPicturesHint("/opt/x/share/mirako/pictures").find("/opt/x/share/mirako/pictures"),
            std::string::npos);
}

}  // namespace
#endif
