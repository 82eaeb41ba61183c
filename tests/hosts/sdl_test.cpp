// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The window backend under SDL's dummy video and audio drivers: a real window, the page shown at
// 4:3, keys as DOS codes, the mouse mapped to page pixels, the speaker, closing the window.
#ifdef MIRAKO_HAVE_SDL_HOST
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/frame.hpp"
#include "hosts/sdl/sdl_host.hpp"
#include "platform/ega.hpp"
#include "platform/host.hpp"
#include "platform/keyboard.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/program.hpp"
#include "puzzle/board.hpp"
#include "puzzle/play.hpp"
#include "sdl_test_util.hpp"
#include "support/support.hpp"

namespace {

// ESC arrives after ms, from SDL's timer thread: an idle wait ends then.
bool PushEscapeAfter(Uint32 ms) {
  auto push = [](Uint32, void*) -> Uint32 {
    SDL_Event e = KeyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    SDL_PushEvent(&e);
    return 0;
  };
  return SDL_AddTimer(ms, push, nullptr) != 0;
}

std::vector<int> DrainKeys() {
  std::vector<int> keys;
  while (!KeyboardEmpty()) keys.push_back(ReadKey());
  return keys;
}

void Push(const SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 1); }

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
  host.KeepFrames = true;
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

TEST(SdlLayout, PreScaleIsTheLargestWholeFactorWithinTheView) {
  struct Case {
    int w, h, kx, ky;
  } cases[] = {
      {960, 720, 1, 2}, {1280, 960, 2, 2}, {1920, 1440, 3, 4}, {1280, 700, 2, 2},
      {640, 480, 1, 1}, {320, 240, 1, 1},  {2560, 1920, 4, 5},
  };
  for (const Case& c : cases) {
    SDL_Point k = PreScaleFactors(c.w, c.h);
    EXPECT_EQ(k.x, c.kx) << c.w << "x" << c.h;
    EXPECT_EQ(k.y, c.ky) << c.w << "x" << c.h;
  }
}

// Without a GPU the window draws with SDL's software renderer (no OpenGL stack on the CPU), and
// the page's 350 rows all come out the same height at 4:3: lone red rows on white, each one's
// red summed down the window, differ by far less than the whole pixel of a nearest-neighbour
// scale (2 or 3 window rows each at 720).
TEST_F(SdlWindow, SoftwareRendererAndEvenRowsAtEverySize) {
  SdlHost host;
  ASSERT_TRUE(host.OpenDisplay());
  SetHost(&host);
  EXPECT_FALSE(host.Accelerated());
  SDL_RendererInfo info{};
  ASSERT_EQ(SDL_GetRendererInfo(host.Renderer(), &info), 0);
  EXPECT_STREQ(info.name, "software");

  // White, with every tenth row from 20 on light red (colour 12).
  PortOutWord(0x3C4, 0x0F02);
  EgaFillBytes(0, 0xFF, EgaPageBytes);
  PortOutWord(0x3C4, 0x0302);  // planes 0 and 1 off in those rows: 15 -> 12
  for (int y = 20; y < 340; y += 10) {
    for (int x = 0; x < 80; ++x) EgaWriteByte(80u * y + x, 0x00);
  }
  PortOutWord(0x3C4, 0x0F02);
  for (auto [w, h] : {std::pair{960, 720}, {1280, 960}, {1000, 750}, {700, 525}}) {
    SDL_SetWindowSize(host.Window(), w, h);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EgaWriteByte(0, 0xFF);  // a change, so the page is shown again at the new size
    HostPresentNow();
    int ow, oh;
    SDL_GetRendererOutputSize(host.Renderer(), &ow, &oh);
    ASSERT_EQ(ow, w);
    SDL_Rect view = EgaViewRect(ow, oh);
    std::vector<uint32_t> shown(static_cast<size_t>(ow) * oh);
    ASSERT_EQ(SDL_RenderReadPixels(host.Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(),
                                   ow * 4),
              0);
    int x = view.x + view.w / 2;
    double lo = 1e9, hi = 0;
    for (int y = 20; y < 340; y += 10) {
      // Window rows from halfway to the row above to halfway to the row below.
      int from = view.y + (y - 5) * view.h / EgaHeight, to = view.y + (y + 5) * view.h / EgaHeight;
      double red = 0;
      for (int wy = from; wy < to; ++wy) {
        uint32_t p = shown[static_cast<size_t>(wy) * ow + x];
        red += (255.0 - static_cast<double>((p >> 8) & 0xFF)) / (255 - 0x55);  // green drops
      }
      lo = std::min(lo, red);
      hi = std::max(hi, red);
    }
    double want = static_cast<double>(view.h) / EgaHeight;
    EXPECT_NEAR(lo, want, 0.2) << w << "x" << h;
    EXPECT_NEAR(hi, want, 0.2) << w << "x" << h;
    EXPECT_LT(hi - lo, 0.25) << w << "x" << h;
  }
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
  host.KeepFrames = true;
  ASSERT_TRUE(host.OpenDisplay());
  SetHost(&host);
  // The bound only ends a loop that never presents; a busy build machine may take long.
  uint32_t start = SDL_GetTicks();
  for (unsigned n = 0; host.PresentCount() < 3 && SDL_GetTicks() - start < 120000; ++n) {
    EgaWriteByte(0, static_cast<uint8_t>(n % 255 + 1));  // 1 to 255, never 0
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
  EXPECT_TRUE(host.AudioPlaying());  // the tone's last samples are still to be played
  // Idle in silence: once they are out, the device is closed altogether.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  ASSERT_TRUE(PushEscapeAfter(400)) << SDL_GetError();
  host.WaitEvents();
  EXPECT_FALSE(host.AudioOpen());
  DrainKeys();
}

// Without a sound device the audio library's own complaints stay off standard error: the player
// reads one line of ours, once, however many tones the game plays.
TEST(SdlSpeaker, NoSoundDeviceGivesOneLineOnce) {
  ScopedTempDir dir;
  std::string file = (dir.Path() / "stderr.txt").string();
  SetEnv("SDL_AUDIODRIVER", "alsa");
  SetEnv("AUDIODEV", "mirako-no-such-device");
  std::fflush(stderr);
  int saved = dup(2);
  ASSERT_GE(saved, 0);
  ASSERT_NE(std::freopen(file.c_str(), "w", stderr), nullptr);
  {
    SdlHost host;
    for (int i = 0; i < 3; ++i) {
      host.Tone(1000);
      host.Tone(0);
    }
    EXPECT_FALSE(host.AudioOpen());
  }
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  UnsetEnv("AUDIODEV");
  UseDummyDrivers();
  std::string text = ReadFileBytes(file);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_EQ(text.rfind("mirako: no sound device", 0), 0u) << text;
  EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
}

// Tone changes fall on their exact samples whatever the device's buffer size.
TEST(SdlSpeaker, ChangesFallOnTheirSamples) {
  SpeakerStream stream;
  stream.Reset();
  uint32_t step = static_cast<uint32_t>((uint64_t{1000} << 32) / 48000);
  stream.Post(100, step);
  stream.Post(2500, step * 2);
  stream.Post(4900, 0);
  std::vector<int16_t> out(6000, 7);
  for (int at = 0; at < 6000; at += 333) stream.Render(out.data() + at, std::min(333, 6000 - at));
  EXPECT_EQ(stream.Rendered(), 6000u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_NE(out[100], 0);
  // 1000 Hz: a sign change every 24 samples; 2000 Hz: every 12, from sample 2500 on.
  auto changes = [&](int from, int to) {
    int n = 0;
    for (int i = from + 1; i < to; ++i) n += (out[i] > 0) != (out[i - 1] > 0);
    return n;
  };
  EXPECT_EQ(changes(100, 2500), 2400 / 24 - 1);
  EXPECT_EQ(changes(2500, 4900), 2400 / 12);
  for (int i = 4900; i < 6000; ++i) ASSERT_EQ(out[i], 0) << i;
}

// The fanfare of a solved puzzle as the sound device gets it: recorded by SDL's disk audio
// driver, each of its 30 tones lasts 50 ms, the first too, and they follow without gaps.
TEST(SdlSpeaker, FanfareTonesLastTheirTimeOnTheDevice) {
  ScopedTempDir dir;
  std::string file = (dir.Path() / "speaker.raw").string();
  SetEnv("SDL_AUDIODRIVER", "disk");
  SetEnv("SDL_DISKAUDIOFILE", file.c_str());
  ResetAllState();
  {
    SdlHost host;
    SetHost(&host);
    Game.PieceCount = 0;  // an empty board counts as solved
    CheckSolved();
    if (!host.AudioOpen() && ReadFileBytes(file).empty()) {
      SetHost(nullptr);
      UseDummyDrivers();
      GTEST_SKIP() << "no disk audio driver: " << SDL_GetError();
    }
    // Idle until a key comes, long after the stream has played out and the device is closed.
    ASSERT_TRUE(PushEscapeAfter(500)) << SDL_GetError();
    host.WaitEvents();
    EXPECT_FALSE(host.AudioOpen());
    DrainKeys();
    SetHost(nullptr);
  }
  UseDummyDrivers();
  std::string bytes = ReadFileBytes(file);
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  // Runs of one sign; each tone is told from the next by its half period (24000 / Hz samples at
  // 48 kHz).
  struct Run {
    size_t at, len;
  };
  std::vector<Run> runs;
  size_t first = 0;
  while (first < s.size() && s[first] == 0) ++first;
  size_t last = s.size();
  while (last > first && s[last - 1] == 0) --last;
  ASSERT_LT(first, last) << "no sound recorded";
  for (size_t i = first; i < last;) {
    size_t j = i;
    while (j < last && (s[j] > 0) == (s[i] > 0)) ++j;
    runs.push_back({i, j - i});
    i = j;
  }
  std::vector<int> hz = FanfarePitches();
  auto half = [](int f) { return 24000.0 / f; };
  std::vector<size_t> starts = {runs[0].at};
  size_t tone = 0;
  for (size_t r = 0; r + 8 <= runs.size() && tone + 1 < hz.size(); ++r) {
    // Closer to the next tone than to this one: the run itself, and the mean of it and the seven
    // after it (close pitches differ only on average, as a half period is whole samples).
    auto nearer_next = [&](double len) {
      return std::abs(std::log(len / half(hz[tone + 1]))) <
             std::abs(std::log(len / half(hz[tone])));
    };
    double mean = 0;
    for (size_t k = r; k < r + 8; ++k) mean += static_cast<double>(runs[k].len) / 8;
    if (nearer_next(static_cast<double>(runs[r].len)) && nearer_next(mean)) {
      ++tone;
      starts.push_back(runs[r].at);
    }
  }
  starts.push_back(last);
  // Every tone, in order.
  ASSERT_EQ(starts.size(), hz.size() + 1);
  // A change the program posts late on a loaded machine moves one boundary (one tone longer,
  // the next as much shorter); the others stay on their samples and the whole stays 1500 ms.
  int exact = 0;
  for (size_t t = 0; t < hz.size(); ++t) {
    double ms = static_cast<double>(starts[t + 1] - starts[t]) / 48.0;
    EXPECT_NEAR(ms, 50.0, 25.0) << "tone " << t << " (" << hz[t] << " Hz)";
    exact += std::abs(ms - 50.0) <= 1.5;
  }
  EXPECT_GE(exact, static_cast<int>(hz.size()) - 4) << "tones within 1.5 ms of 50 ms";
  EXPECT_NEAR(static_cast<double>(last - first) / 48.0, 1500.0, 1.5);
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
  host.KeepFrames = true;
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

// The hint names a folder that is there: a build that plays in a folder of its own names that
// folder while it exists, every other build the installed pictures.
TEST(SdlHint, NamesTheFolderOfTheBuildAtHand) {
  ScopedTempDir dir;
  const std::string play = dir.Path().string();
  const std::string installed = "/opt/x/share/mirako/pictures";
  struct Case {
    std::string play_dir, named, not_named;
  };
  for (const Case& c : {Case{"", installed, "make run"}, Case{play, play, installed},
                        Case{play + "/gone", installed, play}}) {
    const std::string hint = NoPicturesHint(installed, c.play_dir);
    EXPECT_NE(hint.find(c.named), std::string::npos) << hint;
    EXPECT_EQ(hint.find(c.not_named), std::string::npos) << hint;
  }
}

}  // namespace
#endif
