// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The window backend. The game busy-polls as a DOS program does; here a poll with nothing new
// blocks in SDL_WaitEvent (host.cpp decides when), so an idle game costs no CPU.
#include "hosts/sdl/sdl_host.hpp"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "hosts/sdl/display_errors.hpp"
#include "platform/cp437.hpp"
#include "platform/ega.hpp"
#include "platform/keyboard.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/os.hpp"

namespace {
// The window starts at 640 x 480 (the page at 4:3) times the largest of these that fits the screen.
constexpr int WindowScalesTimes2[] = {4, 3, 2};
constexpr uint32_t FrameMs = 16;  // a busy program's screen is shown at least this often
constexpr int AudioRate = 48000;
constexpr uint16_t SpeakerBuffer = 512;               // samples per callback
constexpr uint64_t SpeakerLead = 4 * SpeakerBuffer;   // the stream's lead over the program
constexpr uint64_t SpeakerDrain = 8 * SpeakerBuffer;  // rendered past the last change: all out
constexpr int16_t Amplitude = 5000;
}  // namespace

SDL_Rect EgaViewRect(int w, int h) {
  SDL_Rect r;
  if (static_cast<int64_t>(w) * 3 > static_cast<int64_t>(h) * 4) {
    r.h = h;
    r.w = h * 4 / 3;
  } else {
    r.w = w;
    r.h = w * 3 / 4;
  }
  r.w = std::max(r.w, 1);
  r.h = std::max(r.h, 1);
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

void WindowToPage(const SDL_Rect& view, int wx, int wy, int& px, int& py) {
  // The page pixel under the window pixel's centre.
  auto map = [](int v, int origin, int size, int pixels) {
    int64_t d = (2 * static_cast<int64_t>(v - origin) + 1) * pixels;
    int64_t s = 2 * static_cast<int64_t>(size);
    // Floor division, so that points left of or above the view give negative pixels.
    int64_t q = d >= 0 ? d / s : -((-d + s - 1) / s);
    return static_cast<int>(std::clamp<int64_t>(q, -32768, 32767));
  };
  px = map(wx, view.x, view.w, EgaWidth);
  py = map(wy, view.y, view.h, EgaHeight);
}

void PageToWindow(const SDL_Rect& view, int px, int py, int& wx, int& wy) {
  wx = view.x + static_cast<int>((static_cast<int64_t>(2 * px + 1) * view.w) / (2 * EgaWidth));
  wy = view.y + static_cast<int>((static_cast<int64_t>(2 * py + 1) * view.h) / (2 * EgaHeight));
}

bool DosKey(const SDL_Keysym& key, uint8_t& ch, uint8_t& scan) {
  bool shift = key.mod & KMOD_SHIFT, ctrl = key.mod & KMOD_CTRL, alt = key.mod & KMOD_ALT;
  auto extended = [&](uint8_t s) {
    ch = 0;
    scan = s;
    return true;
  };
  // The keypad is the cursor block whatever NumLock says: the diagonals are Home, PgUp, End, PgDn.
  switch (key.scancode) {
    case SDL_SCANCODE_KP_7:
      return extended(ScanCode::Home);
    case SDL_SCANCODE_KP_8:
      return extended(ScanCode::Up);
    case SDL_SCANCODE_KP_9:
      return extended(ScanCode::PgUp);
    case SDL_SCANCODE_KP_4:
      return extended(ScanCode::Left);
    case SDL_SCANCODE_KP_6:
      return extended(ScanCode::Right);
    case SDL_SCANCODE_KP_1:
      return extended(ScanCode::End);
    case SDL_SCANCODE_KP_2:
      return extended(ScanCode::Down);
    case SDL_SCANCODE_KP_3:
      return extended(ScanCode::PgDn);
    case SDL_SCANCODE_KP_0:
      return extended(82);  // Ins
    case SDL_SCANCODE_KP_PERIOD:
      return extended(83);  // Del
    case SDL_SCANCODE_KP_ENTER:
      ch = 13, scan = 28;
      return true;
    default:
      break;
  }
  switch (key.sym) {
    case SDLK_RETURN:
      ch = 13, scan = 28;
      return true;
    case SDLK_ESCAPE:
      ch = 27, scan = 1;
      return true;
    case SDLK_BACKSPACE:
      ch = 8, scan = 14;
      return true;
    case SDLK_TAB:
      if (shift) return extended(15);  // back-tab
      ch = 9, scan = 15;
      return true;
    case SDLK_UP:
      return extended(ScanCode::Up);
    case SDLK_DOWN:
      return extended(ScanCode::Down);
    case SDLK_LEFT:
      return extended(ScanCode::Left);
    case SDLK_RIGHT:
      return extended(ScanCode::Right);
    case SDLK_HOME:
      return extended(ScanCode::Home);
    case SDLK_END:
      return extended(ScanCode::End);
    case SDLK_PAGEUP:
      return extended(ScanCode::PgUp);
    case SDLK_PAGEDOWN:
      return extended(ScanCode::PgDn);
    case SDLK_INSERT:
      return extended(82);
    case SDLK_DELETE:
      return extended(83);
    default:
      break;
  }
  if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) {
    uint8_t i = static_cast<uint8_t>(key.sym - SDLK_F1);
    // The BIOS gives shifted, control and alt function keys scan codes of their own.
    uint8_t base = alt ? 104 : ctrl ? 94 : shift ? 84 : ScanCode::F1;
    return extended(static_cast<uint8_t>(base + i));
  }
  return false;
}

SdlHost::SdlHost() : frame_(static_cast<size_t>(EgaWidth) * EgaHeight, 0xFF000000u) {}

SdlHost::~SdlHost() {
  if (audio_) SDL_CloseAudioDevice(audio_);
  CloseDisplay();
  SDL_Quit();
}

namespace {
bool IsUtf8Locale(const char* name) {
  std::string n = name ? name : "";
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return n.find("utf-8") != std::string::npos || n.find("utf8") != std::string::npos;
}

// SDL hands a title to X in the C library's character set, which is ASCII until a program
// chooses one: letters beyond ASCII would be garbled, or dropped from the name window managers
// show. A title of ASCII alone is left as it is, in the plain form every X client reads.
void SetTitle(SDL_Window* window, const char* title) {
  bool ascii = true;
  for (const char* p = title; *p; ++p) ascii &= static_cast<unsigned char>(*p) < 0x80;
  const char* now = std::setlocale(LC_CTYPE, nullptr);
  std::string previous = now ? now : "C";
  if (!ascii && !IsUtf8Locale(now)) {
    if (!IsUtf8Locale(std::setlocale(LC_CTYPE, ""))) std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  SDL_SetWindowTitle(window, title);
  std::setlocale(LC_CTYPE, previous.c_str());
}
}  // namespace

bool ScreenlessVideoDriver(const char* name) {
  for (const char* s : {"offscreen", "dummy", "evdev"}) {
    if (SDL_strcasecmp(name, s) == 0) return true;
  }
  return false;
}

std::string ScreenVideoDrivers() {
  // Wayland can only be reached through the runtime folder (or a socket's full path); trying it
  // without one only prints libwayland's complaint.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool wayland_reachable = (runtime && *runtime) || (wayland && wayland[0] == '/');
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (!name || ScreenlessVideoDriver(name)) continue;
    if (SDL_strcasecmp(name, "wayland") == 0 && !wayland_reachable) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

SDL_Point PreScaleFactors(int view_w, int view_h) {
  return {std::max(1, view_w / EgaWidth), std::max(1, view_h / EgaHeight)};
}

bool SdlHost::OpenDisplay() {
  if (window_) return true;
  // Only a screen counts as the adapter: SDL would otherwise fall back on a driver that shows
  // nothing, and the game would run unseen. A driver the player names is taken as asked.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!asked || !*asked) {
    std::string drivers = ScreenVideoDrivers();
    if (drivers.empty()) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  // Without a GPU, SDL's accelerated renderer is OpenGL drawn by the CPU: a slower present, a
  // graphics stack of tens of megabytes loaded and started. The software renderer draws straight
  // into the window's shared memory then. A renderer the player names is taken as asked.
  const char* asked_renderer = std::getenv("SDL_RENDER_DRIVER");
  accelerated_ = asked_renderer && *asked_renderer ? SDL_strcasecmp(asked_renderer, "software") != 0
                                                   : HostHasGpu();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, accelerated_ ? "1" : "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  WatchDisplayErrors();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  int width = 640, height = 480;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    for (int s2 : WindowScalesTimes2) {
      if (640 * s2 / 2 <= usable.w - 64 && 480 * s2 / 2 <= usable.h - 64) {
        width = 640 * s2 / 2;
        height = 480 * s2 / 2;
        break;
      }
    }
  }
  // An OpenGL renderer needs an OpenGL window: made so from the start, SDL need not destroy and
  // make it again when the renderer comes.
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  SDL_RendererInfo first{};
  if (accelerated_ && SDL_GetRenderDriverInfo(0, &first) == 0 && first.name &&
      SDL_strncasecmp(first.name, "opengl", 6) == 0 &&
      !(asked_renderer && *asked_renderer && SDL_strncasecmp(asked_renderer, "opengl", 6) != 0)) {
    flags |= SDL_WINDOW_OPENGL;
  }
  window_ = SDL_CreateWindow(WindowTitle(false), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width, height, flags);
  if (!window_ && (flags & SDL_WINDOW_OPENGL)) {
    // A video driver without OpenGL (SDL's dummy, say): the software renderer, then.
    accelerated_ = false;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow(WindowTitle(false), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height, flags & ~SDL_WINDOW_OPENGL);
  }
  if (window_) {
    if (solved_) SetTitle(window_, WindowTitle(true));
    SDL_SetWindowMinimumSize(window_, 320, 240);
    if (accelerated_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) {
      accelerated_ = false;
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  if (renderer_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 EgaWidth, EgaHeight);
  }
  if (!texture_) {
    CloseDisplay();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);  // only the program's own pointer shows over the game
  SDL_StartTextInput();
  warp_serial_ = MouseDriverSetSerial();
  // Black until the program shows its first page.
  texture_new_ = true;
  int top = 0, rows = EgaHeight, pitch = 0;
  if (uint32_t* frame = LockFrame(top, rows, pitch)) {
    for (int y = 0; y < EgaHeight; ++y) {
      std::fill_n(frame + static_cast<ptrdiff_t>(y) * pitch, EgaWidth, 0xFF000000u);
    }
    locked_ = nullptr;
    SDL_UnlockTexture(texture_);
  }
  // Nothing is drawn yet: the program's first page follows at once, and an exposed window is
  // drawn when the server asks.
  scaled_valid_ = false;
  return true;
}

void SdlHost::CloseDisplay() {
  // The program ends, or leaves graphics for its text screen: nothing the display still has to
  // say about the window may end it first.
  if (window_) DisplayClosing();
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) {
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
  }
  scaled_ = nullptr;
  texture_ = nullptr;
  renderer_ = nullptr;
  if (window_ || SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  window_ = nullptr;
}

void SdlHost::FrameStarts() {
  if (ConvertTimesUs) lock_counter_ = SDL_GetPerformanceCounter();
}

uint32_t* SdlHost::LockFrame(int& first, int& count, int& pitch) {
  if (!texture_ || !DirectFrames) return nullptr;
  if (texture_new_) first = 0, count = EgaHeight;  // nothing of the page is in it yet
  SDL_Rect rows{0, first, EgaWidth, count};
  void* pixels = nullptr;
  int bytes = 0;
  if (SDL_LockTexture(texture_, &rows, &pixels, &bytes) != 0) return nullptr;
  if (bytes % 4 != 0 || bytes / 4 < EgaWidth) {
    SDL_UnlockTexture(texture_);
    return nullptr;
  }
  locked_ = static_cast<uint32_t*>(pixels);
  pitch = bytes / 4;
  locked_pitch_ = pitch;
  locked_first_ = first;
  locked_count_ = count;
  return locked_;
}

void SdlHost::PresentLocked() {
  if (!locked_) return;
  if (KeepFrames) {
    frame_.resize(static_cast<size_t>(EgaWidth) * EgaHeight);
    for (int y = 0; y < locked_count_; ++y) {
      std::copy_n(locked_ + static_cast<ptrdiff_t>(y) * locked_pitch_, EgaWidth,
                  &frame_[static_cast<size_t>(locked_first_ + y) * EgaWidth]);
    }
  }
  locked_ = nullptr;
  texture_new_ = false;
  SDL_UnlockTexture(texture_);
  Shown();
}

void SdlHost::Present(const uint32_t* pixels) {
  if (KeepFrames) frame_.assign(pixels, pixels + static_cast<size_t>(EgaWidth) * EgaHeight);
  if (texture_) SDL_UpdateTexture(texture_, nullptr, pixels, EgaWidth * 4);
  texture_new_ = false;
  Shown();
}

void SdlHost::Shown() {
  if (ConvertTimesUs) {
    ConvertTimesUs->push_back(static_cast<double>(SDL_GetPerformanceCounter() - lock_counter_) *
                              1e6 / static_cast<double>(SDL_GetPerformanceFrequency()));
  }
  ++presents_;
  last_present_ticks_ = SDL_GetTicks();
  scaled_valid_ = false;
  uint64_t start = PresentTimesUs ? SDL_GetPerformanceCounter() : 0;
  Redraw();
  if (PresentTimesUs) {
    PresentTimesUs->push_back(static_cast<double>(SDL_GetPerformanceCounter() - start) * 1e6 /
                              static_cast<double>(SDL_GetPerformanceFrequency()));
  }
}

void SdlHost::Redraw() {
  if (!renderer_) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Rect view = EgaViewRect(w, h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, ViewSource(view), nullptr, &view);
  SDL_RenderPresent(renderer_);
}

SDL_Texture* SdlHost::ViewSource(const SDL_Rect& view) {
  // 350 rows shown on, say, 720 cannot all be the same height: scaled by nearest neighbour the
  // picture's rows would be doubled unevenly. The page is first enlarged by whole factors
  // (nearest: every pixel a sharp block), then scaled the rest of the way smoothly, so only the
  // blocks' edges are blended.
  SDL_Point k = PreScaleFactors(view.w, view.h);
  if (view.w == k.x * EgaWidth && view.h == k.y * EgaHeight) {
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return texture_;
  }
  if ((k.x == 1 && k.y == 1) || !SDL_RenderTargetSupported(renderer_)) {
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    return texture_;
  }
  if (scaled_ && (scaled_w_ != k.x * EgaWidth || scaled_h_ != k.y * EgaHeight)) {
    SDL_DestroyTexture(scaled_);
    scaled_ = nullptr;
  }
  if (!scaled_) {
    scaled_w_ = k.x * EgaWidth;
    scaled_h_ = k.y * EgaHeight;
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                scaled_w_, scaled_h_);
    scaled_valid_ = false;
    if (!scaled_) {
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
      return texture_;
    }
    SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
  }
  if (!scaled_valid_) {
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(renderer_, scaled_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    scaled_valid_ = true;
  }
  return scaled_;
}

bool SdlHost::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      HostRequestQuit();
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          HostRequestQuit();
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // A button held while the window loses the focus may never report its release: let
          // it go, or a program waiting for the release would wait on.
          if (buttons_ == 0) return false;
          buttons_ = 0;
          MouseDriverButtons(0);
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          Redraw();
          break;
        default:
          break;
      }
      return false;
    case SDL_RENDER_TARGETS_RESET:
      scaled_valid_ = false;
      Redraw();
      return false;
    case SDL_RENDER_DEVICE_RESET:
      // The page's texture is gone with the rest: convert the page into it again.
      scaled_valid_ = false;
      HostFrameLost();
      Redraw();
      return false;
    case SDL_KEYDOWN: {
      swallow_text_ = false;
      if (e.key.keysym.sym == SDLK_F11) {  // a key the game does not use
        if (!e.key.repeat && window_) {
          bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        return false;
      }
      SDL_Scancode sc = e.key.keysym.scancode;
      if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_PERIOD) swallow_text_ = true;
      uint8_t ch, scan;
      if (!DosKey(e.key.keysym, ch, scan)) return false;
      KeyboardPush(ch, scan);
      return true;
    }
    case SDL_TEXTINPUT: {
      if (swallow_text_) {  // NumLock's digit of a keypad key already given as a cursor key
        swallow_text_ = false;
        return false;
      }
      bool any = false;
      const char* s = e.text.text;
      while (*s) {
        // One UTF-8 character at a time.
        size_t n = 1;
        while (s[n] && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
        std::string one(s, n);
        std::string cp = Cp437(one);
        if (cp.size() == 1 && (cp[0] != '?' || one == "?")) {
          KeyboardPush(static_cast<uint8_t>(cp[0]), 0);
          any = true;
        }
        s += n;
      }
      return any;
    }
    case SDL_MOUSEMOTION: {
      if (!window_) return false;
      int w, h, px, py;
      SDL_GetWindowSize(window_, &w, &h);
      WindowToPage(EgaViewRect(w, h), e.motion.x, e.motion.y, px, py);
      MouseDriverMotion(px, py);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      uint16_t bit = e.button.button == SDL_BUTTON_LEFT    ? 1
                     : e.button.button == SDL_BUTTON_RIGHT ? 2
                                                           : 0;
      if (!bit) return false;
      buttons_ = e.type == SDL_MOUSEBUTTONDOWN ? (buttons_ | bit) : (buttons_ & ~bit);
      MouseDriverButtons(buttons_);
      HostButtonsChanged();
      return true;
    }
    default:
      return false;
  }
}

void SdlHost::Drain(bool& delivered) {
  SDL_Event e;
  while (!HostHoldsInput() && SDL_PollEvent(&e)) delivered |= HandleEvent(e);
}

void SdlHost::WarpIfSet() {
  // The program set the mouse position (int 33h function 4): move the host cursor there, so the
  // next motion continues from it. Only while the cursor is over the window, never pulling it in.
  uint64_t serial = MouseDriverSetSerial();
  if (serial == warp_serial_) return;
  warp_serial_ = serial;
  if (!window_) return;
  SDL_PumpEvents();  // brings the window's knowledge of the cursor up to date
  if (SDL_GetMouseFocus() != window_) return;
  int w, h, wx, wy;
  SDL_GetWindowSize(window_, &w, &h);
  PageToWindow(EgaViewRect(w, h), MouseDriverX(), MouseDriverY(), wx, wy);
  SDL_WarpMouseInWindow(window_, wx, wy);
}

void SdlHost::WaitEvents() {
  if (OnIdle) OnIdle();
  WarpIfSet();
  CloseAudioIfSilent();
  if (!SDL_WasInit(SDL_INIT_EVENTS)) {
    // No window (before the adapter test or after the program left graphics): nothing can
    // arrive, but never spin.
    SDL_Delay(50);
    return;
  }
  for (;;) {
    SDL_Event e;
    if (AudioDraining()) {
      // The speaker's last samples are still on their way: close the device once they are out.
      if (!SDL_WaitEventTimeout(&e, 10)) {
        CloseAudioIfSilent();
        continue;
      }
    } else if (!SDL_WaitEvent(&e)) {
      SDL_Delay(10);
      return;
    }
    bool delivered = HandleEvent(e);
    Drain(delivered);
    if (delivered) return;
  }
}

void SdlHost::PumpEvents() {
  if (!HostHoldsInput() && SDL_WasInit(SDL_INIT_EVENTS)) {
    WarpIfSet();
    bool delivered = false;
    Drain(delivered);
  }
  // A program that keeps changing the screen without going idle is shown once a frame.
  if (SDL_GetTicks() - last_present_ticks_ >= FrameMs) HostPresentNow();
}

void SdlHost::Sleep(uint32_t ms) {
  if (!audio_) {
    SDL_Delay(ms);
    return;
  }
  // While the speaker stream runs, time is its samples: the wait ends when the stream has been
  // rendered up to the lead before the new position, so the next tone change lands exactly ms
  // after this one in the stream, however the device's callbacks fall in real time. A device
  // that stops calling back is waited for no longer than twice the time asked for.
  slept_ms_ += ms;
  clock_ = SpeakerLead + slept_ms_ * static_cast<uint64_t>(audio_rate_) / 1000;
  uint32_t start = SDL_GetTicks();
  while (speaker_.Rendered() + SpeakerLead < clock_ && SDL_GetTicks() - start < 2 * ms + 100) {
    SDL_Delay(1);
  }
}

void FillSquareWave(int16_t* out, int n, uint32_t step, uint32_t& phase) {
  for (int i = 0; i < n; ++i) {
    out[i] = step ? (phase < 0x80000000u ? Amplitude : static_cast<int16_t>(-Amplitude)) : 0;
    phase += step;
  }
}

void SpeakerStream::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  changes_.clear();
  rendered_.store(0);
  step_ = 0;
  phase_ = 0;
}

void SpeakerStream::Post(uint64_t at, uint32_t step) {
  std::lock_guard<std::mutex> lock(mutex_);
  changes_.push_back({at, step});
}

void SpeakerStream::Render(int16_t* out, int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t at = rendered_.load();
  int done = 0;
  while (done < n) {
    // Changes due by now take effect here (a late one as soon as it is seen).
    while (!changes_.empty() && changes_.front().first <= at + static_cast<uint64_t>(done)) {
      step_ = changes_.front().second;
      changes_.pop_front();
    }
    int run = n - done;
    if (!changes_.empty()) {
      run = static_cast<int>(
          std::min<uint64_t>(run, changes_.front().first - (at + static_cast<uint64_t>(done))));
    }
    FillSquareWave(out + done, run, step_, phase_);
    done += run;
  }
  rendered_.store(at + static_cast<uint64_t>(n));
}

void SdlHost::AudioCallback(void* self, Uint8* stream, int len) {
  static_cast<SdlHost*>(self)->speaker_.Render(reinterpret_cast<int16_t*>(stream), len / 2);
}

void SdlHost::Tone(uint32_t hz) {
  hz_ = hz;
  if (!audio_) {
    // Opened at the first tone and closed again when the program idles in silence, so an idle
    // game has no audio thread running.
    if (hz == 0 || audio_failed_) return;
    SDL_AudioSpec want{}, have{};
    want.freq = AudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = SpeakerBuffer;
    want.callback = AudioCallback;
    want.userdata = this;
    speaker_.Reset();
    // Without a sound device the audio libraries write lines of their own; the player gets one
    // line of ours instead, once, and the game goes on silent.
    int saved = MuteStderr();
    if (SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    RestoreStderr(saved);
    if (!audio_) {
      audio_failed_ = true;
      std::fprintf(stderr, "mirako: no sound device (%s); playing without sound.\n",
                   SDL_GetError());
      return;
    }
    audio_rate_ = have.freq > 0 ? have.freq : AudioRate;
    // The first change lies a few buffers into the stream, so it is known before the stream
    // gets there and the first tone is as long as the others.
    slept_ms_ = 0;
    clock_ = SpeakerLead;
    SDL_PauseAudioDevice(audio_, 0);
  }
  speaker_.Post(clock_, static_cast<uint32_t>((static_cast<uint64_t>(hz) << 32) / audio_rate_));
}

bool SdlHost::AudioPlaying() const {
  return audio_ && SDL_GetAudioDeviceStatus(audio_) == SDL_AUDIO_PLAYING;
}

bool SdlHost::AudioDraining() const { return audio_ && hz_ == 0; }

void SdlHost::CloseAudioIfSilent() {
  // Silent, and the stream has played the last change and the device's buffers after it.
  if (AudioDraining() && speaker_.Rendered() >= clock_ + SpeakerDrain) {
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
  }
}

uint32_t SdlHost::TimeOfDayMs() { return OsTimeOfDayMs(); }

const char* WindowTitle(bool solved) { return solved ? "MIRAKO – löst!" : "MIRAKO"; }

void SdlHost::SetSolved(bool solved) {
  solved_ = solved;
  if (window_) SetTitle(window_, WindowTitle(solved));
}

void SdlHost::TextOut(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

std::string NoPicturesHint(const std::string& pictures_dir, const std::string& play_dir) {
  std::error_code ec;
  if (!play_dir.empty() && std::filesystem::is_directory(play_dir, ec))
    return "mirako: no pictures (*.PCX, *.SCR) in this folder. This build plays in " + play_dir +
           ", where make run puts the bundled pictures.";
  return "mirako: no pictures (*.PCX, *.SCR) in this folder. The bundled pictures are in " +
         pictures_dir + "; mirako-launch starts the game in a folder that has them.";
}
