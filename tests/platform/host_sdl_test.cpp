// The window backend under SDL's dummy video and audio drivers: a real window, the page shown at
// 4:3, keys as DOS codes, the mouse mapped to page pixels, the speaker, closing the window.
#ifdef MIRAKO_HAVE_SDL_HOST
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>

#include "frame/frame.hpp"
#include "platform/ega.hpp"
#include "platform/host.hpp"
#include "platform/host_sdl/sdl_host.hpp"
#include "platform/keyboard.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/program.hpp"
#include "support/picture_fixtures.hpp"
#include "support/support.hpp"

namespace {

void UseDummyDrivers() {
  SetEnv("SDL_VIDEODRIVER", "dummy");
  SetEnv("SDL_AUDIODRIVER", "dummy");
}

std::vector<int> DrainKeys() {
  std::vector<int> keys;
  while (!KeyboardEmpty()) keys.push_back(ReadKey());
  return keys;
}

void Push(const SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 1); }

SDL_Event KeyDown(SDL_Keycode sym, SDL_Scancode sc, uint16_t mod = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = sc;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}

TEST(SdlLayout, PageFillsA4To3RectangleCentred) {
  struct Case {
    int w, h;
    SDL_Rect view;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}},
      {1280, 720, {160, 0, 960, 720}},  // wide: bars left and right
      {800, 1000, {0, 200, 800, 600}},  // tall: bars above and below
      {640, 350, {87, 0, 466, 350}},    // the page's own size is not its shape
  };
  for (const Case& c : cases) {
    SDL_Rect r = EgaViewRect(c.w, c.h);
    EXPECT_EQ(r.x, c.view.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.view.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.view.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.view.h) << c.w << "x" << c.h;
  }
}

TEST(SdlLayout, WindowPointsMapToThePixelUnderThem) {
  SDL_Rect view = EgaViewRect(1280, 720);  // 960 x 720 at x 160
  int px, py;
  WindowToPage(view, 160, 0, px, py);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
  WindowToPage(view, 160 + 959, 719, px, py);
  EXPECT_EQ(px, 639);
  EXPECT_EQ(py, 349);
  WindowToPage(view, 10, 5, px, py);  // on the bar left of the page
  EXPECT_LT(px, 0);
  WindowToPage(view, 1279, 719, px, py);
  EXPECT_GT(px, 639);
  // A warp to a pixel lands on that pixel again, at any window size not smaller than the page.
  for (SDL_Rect v : {EgaViewRect(960, 720), EgaViewRect(1280, 720), EgaViewRect(1920, 1080),
                     EgaViewRect(641, 481)}) {
    for (int x : {0, 1, 300, 624, 639}) {
      for (int y : {0, 1, 150, 334, 349}) {
        int wx, wy;
        PageToWindow(v, x, y, wx, wy);
        WindowToPage(v, wx, wy, px, py);
        EXPECT_EQ(px, x) << v.w;
        EXPECT_EQ(py, y) << v.h;
      }
    }
  }
}

TEST(SdlKeys, DosCharacterAndScanCodes) {
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode sc;
    uint16_t mod;
    int ch, scan;  // ch -1: comes as text, not as a key
  } cases[] = {
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 13, 28},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, 13, 28},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 27, 1},
      {SDLK_TAB, SDL_SCANCODE_TAB, 0, 9, 15},
      {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, 0, 15},
      {SDLK_UP, SDL_SCANCODE_UP, 0, 0, 72},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, 0, 80},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 0, 0, 75},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, 0, 77},
      {SDLK_HOME, SDL_SCANCODE_HOME, 0, 0, 71},
      {SDLK_END, SDL_SCANCODE_END, 0, 0, 79},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, 0, 73},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, 0, 81},
      // The keypad gives the cursor keys whatever NumLock says.
      {SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, 0, 71},
      {SDLK_HOME, SDL_SCANCODE_KP_7, 0, 0, 71},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NUM, 0, 73},
      {SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NUM, 0, 79},
      {SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NUM, 0, 81},
      {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, 0, 72},
      {SDLK_KP_2, SDL_SCANCODE_KP_2, 0, 0, 80},
      {SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NUM, 0, 75},
      {SDLK_KP_6, SDL_SCANCODE_KP_6, 0, 0, 77},
      {SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM, -1, 0},
      {SDLK_F1, SDL_SCANCODE_F1, 0, 0, 59},
      {SDLK_F4, SDL_SCANCODE_F4, 0, 0, 62},
      {SDLK_F10, SDL_SCANCODE_F10, 0, 0, 68},
      {SDLK_F2, SDL_SCANCODE_F2, KMOD_LSHIFT, 0, 85},  // shifted F2 is not F2
      {SDLK_a, SDL_SCANCODE_A, 0, -1, 0},
      {SDLK_7, SDL_SCANCODE_7, 0, -1, 0},
      {SDLK_F11, SDL_SCANCODE_F11, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SDL_Keysym k{};
    k.sym = c.sym;
    k.scancode = c.sc;
    k.mod = c.mod;
    uint8_t ch = 99, scan = 99;
    bool key = DosKey(k, ch, scan);
    EXPECT_EQ(key, c.ch >= 0) << SDL_GetScancodeName(c.sc);
    if (key && c.ch >= 0) {
      EXPECT_EQ(ch, c.ch) << SDL_GetScancodeName(c.sc);
      EXPECT_EQ(scan, c.scan) << SDL_GetScancodeName(c.sc);
    }
  }
}

TEST(SdlSpeaker, SquareWaveHasThePitch) {
  // 1000 Hz at 48 kHz: 24 samples up, 24 down.
  std::vector<int16_t> s(96);
  uint32_t phase = 0;
  uint32_t step = static_cast<uint32_t>((uint64_t{1000} << 32) / 48000);
  FillSquareWave(s.data(), 96, step, phase);
  int ups = 0, changes = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    ups += s[i] > 0;
    if (i && (s[i] > 0) != (s[i - 1] > 0)) ++changes;
  }
  EXPECT_NEAR(ups, 48, 1);
  EXPECT_EQ(changes, 3);
  FillSquareWave(s.data(), 96, 0, phase);
  for (int16_t v : s) EXPECT_EQ(v, 0);
}

class SdlWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDummyDrivers();
    ResetAllState();
  }
  void TearDown() override {
    SetHost(nullptr);
    SetQuitHandler(nullptr);
  }
};

TEST_F(SdlWindow, OpensShowsThePageAndCloses) {
  SdlHost host;
  ASSERT_TRUE(host.OpenDisplay()) << SDL_GetError();
  ASSERT_NE(host.Window(), nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(host.Window()) & SDL_WINDOW_RESIZABLE);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);  // only the program's own pointer shows
  SetHost(&host);

  // Page 0 in colour 12, the top-left 8 x 8 in colour 15; shown through the palette.
  PortOutWord(0x3C4, 0x0C02);
  EgaFillBytes(0, 0xFF, EgaPageBytes);
  PortOutWord(0x3C4, 0x0F02);
  for (int y = 0; y < 8; ++y) EgaWriteByte(80u * y, 0xFF);
  HostPresentNow();
  EXPECT_EQ(host.PresentCount(), 1u);
  EXPECT_EQ(host.LastFrame()[0], 0xFFFFFFFFu);
  EXPECT_EQ(host.LastFrame()[320 * 1 + 640 * 100], 0xFFFF5555u);

  // What the window shows: read back from the renderer, at 4:3.
  int w, h;
  SDL_GetRendererOutputSize(host.Renderer(), &w, &h);
  SDL_Rect view = EgaViewRect(w, h);
  std::vector<uint32_t> shown(static_cast<size_t>(w) * h);
  ASSERT_EQ(
      SDL_RenderReadPixels(host.Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), w * 4),
      0)
      << SDL_GetError();
  auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * w + x] & 0xFFFFFFu; };
  EXPECT_EQ(at(view.x + 1, view.y + 1), 0xFFFFFFu);
  EXPECT_EQ(at(view.x + view.w / 2, view.y + view.h / 2), 0xFF5555u);
  EXPECT_EQ(at(view.x + view.w - 1, view.y + view.h - 1), 0xFF5555u);
  if (view.x > 0) {
    EXPECT_EQ(at(view.x - 1, h / 2), 0u);
  }
  if (view.y > 0) {
    EXPECT_EQ(at(w / 2, view.y - 1), 0u);
  }

  // Nothing changed: a second present is skipped.
  HostPresentNow();
  EXPECT_EQ(host.PresentCount(), 1u);

  host.CloseDisplay();
  EXPECT_EQ(host.Window(), nullptr);
}

TEST_F(SdlWindow, KeysAndTheKeypadArriveAsDosCodes) {
  SdlHost host;
  ASSERT_TRUE(host.OpenDisplay());
  SetHost(&host);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // NumLock on: the keypad's 7 comes with the text "7", which must not be typed as well.
  Push(KeyDown(SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM));
  Push(Text("7"));
  Push(KeyDown(SDLK_a, SDL_SCANCODE_A));
  Push(Text("a"));
  Push(KeyDown(SDLK_F1, SDL_SCANCODE_F1));
  Push(Text("ö"));
  Push(KeyDown(SDLK_F11, SDL_SCANCODE_F11));  // fullscreen, not a key
  Push(KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN));
  host.WaitEvents();
  EXPECT_EQ(DrainKeys(), (std::vector<int>{0, 71, 'a', 0, 59, 0x94, 13}));
}

TEST_F(SdlWindow, MouseMapsToPagePixelsAndClicksAreNotLost) {
  SdlHost host;
  ASSERT_TRUE(host.OpenDisplay());
  SetHost(&host);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  int w, h;
  SDL_GetWindowSize(host.Window(), &w, &h);
  SDL_Rect view = EgaViewRect(w, h);
  int wx, wy;
  PageToWindow(view, 123, 45, wx, wy);
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = wx;
  m.motion.y = wy;
  Push(m);
  // A press and its release queued together: the program, which only reads the button state,
  // must see the button down before it sees it up.
  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.button = SDL_BUTTON_LEFT;
  Push(b);
  b.type = SDL_MOUSEBUTTONUP;
  Push(b);
  host.WaitEvents();
  EXPECT_EQ(MouseDriverX(), 123);
  EXPECT_EQ(MouseDriverY(), 45);
  MouseRegs r{3, 0, 0, 0};
  MouseInterrupt(r);
  EXPECT_EQ(r.bx, 1);
  int polls = 0;
  while (r.bx != 0 && polls < 1000) {
    r = {3, 0, 0, 0};
    MouseInterrupt(r);
    ++polls;
  }
  EXPECT_EQ(r.bx, 0);
  EXPECT_GT(polls, 5);

  // Beyond the page the driver clamps to its range.
  m.motion.x = w + 50;
  m.motion.y = h + 50;
  Push(m);
  host.WaitEvents();
  EXPECT_EQ(MouseDriverX(), 639);
  EXPECT_EQ(MouseDriverY(), 349);

  // A button held when the window loses the focus is let go.
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.button = SDL_BUTTON_RIGHT;
  Push(b);
  host.WaitEvents();
  SDL_Event f{};
  f.type = SDL_WINDOWEVENT;
  f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(f);
  host.WaitEvents();
  r = {3, 0, 0, 0};
  MouseInterrupt(r);
  EXPECT_EQ(r.bx, 0);
}

TEST_F(SdlWindow, ABusyProgramIsStillShownEveryFrame) {
  // A loop that draws in every pass never becomes idle; its screen is shown all the same.
  SdlHost host;
  ASSERT_TRUE(host.OpenDisplay());
  SetHost(&host);
  uint32_t start = SDL_GetTicks();
  for (uint8_t v = 1; host.PresentCount() < 3 && SDL_GetTicks() - start < 5000; ++v) {
    EgaWriteByte(0, v);
    KeyPressed();
  }
  EXPECT_GE(host.PresentCount(), 3u);
  bool drawn = false;  // the first byte of page 0 is never 0 in the loop
  for (int x = 0; x < 8; ++x) drawn |= host.LastFrame()[x] != 0xFF000000u;
  EXPECT_TRUE(drawn);
}

TEST_F(SdlWindow, SpeakerStreamRunsOnlyWhileATonePlays) {
  SdlHost host;
  ASSERT_TRUE(host.OpenDisplay());
  SetHost(&host);
  EXPECT_FALSE(host.AudioOpen());
  host.Tone(1000);
  if (!host.AudioOpen()) GTEST_SKIP() << "no audio device: " << SDL_GetError();
  EXPECT_TRUE(host.AudioPlaying());
  host.Tone(0);
  EXPECT_FALSE(host.AudioPlaying());
  // Idle in silence: the device is closed altogether.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  Push(KeyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
  host.WaitEvents();
  EXPECT_FALSE(host.AudioOpen());
  DrainKeys();
}

int g_quits = 0;
void CountQuit() {
  ++g_quits;
  Halt(0);
}

TEST_F(SdlWindow, ClosingTheWindowEndsThroughTheQuitHandler) {
  SdlHost host;
  ASSERT_TRUE(host.OpenDisplay());
  SetHost(&host);
  SetQuitHandler(CountQuit);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event q{};
  q.type = SDL_QUIT;
  Push(q);
  g_quits = 0;
  EXPECT_THROW(ReadKey(), ProgramHalt);
  EXPECT_EQ(g_quits, 1);
}

// The game itself in the window: the title is shown, ENTER ends its wait, the menu bar comes up,
// and closing the window ends the program with its closing line.
TEST_F(SdlWindow, GameRunsInTheWindowAndEndsWhenClosed) {
  SdlHost host;
  std::vector<std::vector<uint32_t>> shown;
  host.OnIdle = [&] {
    shown.push_back(host.LastFrame());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event e{};
    if (shown.size() == 1) {
      e = KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);
    } else {
      e.type = SDL_QUIT;
    }
    SDL_PushEvent(&e);
  };
  SetHost(&host);
  testing::internal::CaptureStdout();
  int code = -1;
  try {
    RunMirako();
  } catch (const ProgramHalt& h) {
    code = h.code;
  }
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "Tack för att du har spelat MIRAKO version 1.00.\n");
  ASSERT_EQ(shown.size(), 2u);
  const std::vector<uint32_t>& title = shown[0];
  EXPECT_EQ(title[0], 0xFFFFFFFFu);                // the white frame
  EXPECT_EQ(title[640 * 300 + 320], 0xFF0000AAu);  // blue background
  int red = 0;
  for (uint32_t p : title) red += p == 0xFFFF5555u;
  EXPECT_GT(red, 500);  // the six light-red letters
  const std::vector<uint32_t>& menu = shown[1];
  EXPECT_EQ(menu[640 * 300 + 320], 0xFF000000u);  // default palette again
  int white_bar = 0;
  for (int x = 0; x < 640; ++x) white_bar += menu[640 * 2 + x] != 0xFF000000u;
  EXPECT_GT(white_bar, 600);          // the menu bar across the top
  EXPECT_EQ(host.Window(), nullptr);  // back to the text screen
}

TEST_F(SdlWindow, NoDisplayMeansTheAdapterTestFails) {
  SetEnv("SDL_VIDEODRIVER", "no-such-driver");
  {
    SdlHost host;
    EXPECT_FALSE(host.OpenDisplay());
    EXPECT_EQ(host.Window(), nullptr);
  }
  UseDummyDrivers();
}

TEST(SdlDrivers, OnlyDriversWithAScreenAreTriedUnasked) {
  for (const char* name : {"offscreen", "dummy", "evdev", "DUMMY"}) {
    EXPECT_TRUE(ScreenlessVideoDriver(name)) << name;
  }
  for (const char* name : {"x11", "wayland", "KMSDRM", "windows"}) {
    EXPECT_FALSE(ScreenlessVideoDriver(name)) << name;
  }
  std::string list = ScreenVideoDrivers();
  EXPECT_EQ(list.find("offscreen"), std::string::npos) << list;
  EXPECT_EQ(list.find("dummy"), std::string::npos) << list;
}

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

// An X server without a GPU for the tests that need a real window system.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char buf[32] = {};
    ssize_t n = pid_ > 0 ? ::read(fds[0], buf, sizeof buf - 1) : -1;
    ::close(fds[0]);
    if (n > 0) display_ = ":" + std::string(buf, static_cast<size_t>(n) - (buf[n - 1] == '\n'));
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  // Empty when no server could be started.
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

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

// A saved puzzle one swap from solved: loading it and making the swap puts the note in the
// window's title; the next swap takes it away again.
TEST_F(XWindowGame, TitleSaysSolvedUntilTheNextSwap) {
  ScopedTempDir dir;
  WritePcxPicture("BILD", ColourfulPicture());
  std::string save = "BILD\r\nPCX\r\n5\r\n8\r\n80\r\n70\r\n2\r\n1";
  for (int s = 3; s <= 40; ++s) save += "\r\n" + std::to_string(s);
  WriteFileBytes("MIRAKO.SAV", save);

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
                 "for k in Return F2 Return; do xdotool key --window \"$w\" $k 2>/dev/null; sleep 0.1; done; "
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
