// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The window backend: the visible page in an SDL2 window at the EGA aspect, keys as DOS codes,
// the mouse driver fed from the window, the PC speaker as a square wave.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.hpp"

// The speaker's sound: tone changes at exact sample positions of the stream, rendered by the
// audio thread. The positions come from the program's own waits, not from when the device asks
// for samples, so every tone lasts what the program waited.
class SpeakerStream {
 public:
  void Reset();                           // before the device starts: nothing rendered, silent
  void Post(uint64_t at, uint32_t step);  // from sample at on, phase step (0: silence)
  void Render(int16_t* out, int n);       // the next n samples (the audio thread)
  uint64_t Rendered() const { return rendered_.load(); }

 private:
  std::mutex mutex_;
  std::deque<std::pair<uint64_t, uint32_t>> changes_;
  std::atomic<uint64_t> rendered_{0};
  uint32_t step_ = 0, phase_ = 0;  // audio thread
};

class SdlHost : public Host {
 public:
  SdlHost();
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void Present(const uint32_t* pixels) override;
  void FrameStarts() override;
  uint32_t* LockFrame(int& first, int& count, int& pitch) override;
  void PresentLocked() override;
  void WaitEvents() override;
  void PumpEvents() override;
  void Sleep(uint32_t ms) override;
  void Tone(uint32_t hz) override;
  uint32_t TimeOfDayMs() override;
  void TextOut(std::string_view utf8) override;
  void SetSolved(bool solved) override;

  // For tests and tools.
  SDL_Window* Window() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }
  uint64_t PresentCount() const { return presents_; }
  bool Accelerated() const { return accelerated_; }
  // The last page shown, 640 x 350, kept only while KeepFrames is set (black before).
  const std::vector<uint32_t>& LastFrame() const { return frame_; }
  bool KeepFrames = false;
  // When set, each presented frame's conversion time in microseconds is added: the page into
  // the window's texture, up to the texture handed back to the renderer.
  std::vector<double>* ConvertTimesUs = nullptr;
  // The same for drawing the frame into the window and presenting it.
  std::vector<double>* PresentTimesUs = nullptr;
  // False: the page comes through Present, converted into a buffer and copied into the texture
  // (what a host without frame memory does), to compare with.
  bool DirectFrames = true;
  bool AudioOpen() const { return audio_ != 0; }
  bool AudioPlaying() const;
  // Handles one SDL event; true when it delivered input (or a request to quit).
  bool HandleEvent(const SDL_Event& e);
  // Runs each time the program goes idle, before the wait (a test queues its events here).
  std::function<void()> OnIdle;

 private:
  void Shown();
  void Redraw();
  SDL_Texture* ViewSource(const SDL_Rect& view);
  void Drain(bool& delivered);
  void WarpIfSet();
  void CloseAudioIfSilent();
  bool AudioDraining() const;
  static void AudioCallback(void* self, Uint8* stream, int len);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // the page, streamed
  SDL_Texture* scaled_ = nullptr;   // the page enlarged by whole factors, for the final scale
  int scaled_w_ = 0, scaled_h_ = 0;
  bool scaled_valid_ = false;
  bool accelerated_ = false;
  uint32_t* locked_ = nullptr;
  int locked_pitch_ = 0;
  int locked_first_ = 0, locked_count_ = 0;  // the rows locked
  bool texture_new_ = true;                  // the texture holds none of the page yet
  uint64_t lock_counter_ = 0;
  std::vector<uint32_t> frame_;
  uint64_t presents_ = 0;
  uint32_t last_present_ticks_ = 0;
  uint16_t buttons_ = 0;
  bool swallow_text_ = false;  // the text a keypad key would also type
  uint64_t warp_serial_ = 0;
  SDL_AudioDeviceID audio_ = 0;
  int audio_rate_ = 0;
  SpeakerStream speaker_;
  uint64_t clock_ = 0;     // the stream position the program has reached, in samples
  uint64_t slept_ms_ = 0;  // waited since the device opened
  bool audio_failed_ = false;
  uint32_t hz_ = 0;
  bool solved_ = false;
};

// The whole factors the page is first enlarged by (nearest) for a view of that size, before the
// smooth final scale: the largest that do not exceed it, at least 1.
SDL_Point PreScaleFactors(int view_w, int view_h);
// Whether the machine has a GPU to render with (a render node of the kernel's DRM).
bool HostHasGpu();
// SDL's video drivers that show nothing on a screen (their windows exist only in memory).
bool ScreenlessVideoDriver(const char* name);
// The video drivers to try when the player named none: the ones with a screen that can be
// reached, comma-separated, in SDL's order.
std::string ScreenVideoDrivers();
// The window's title: the name, and the note while the puzzle is solved.
const char* WindowTitle(bool solved);

// The 4:3 rectangle, centred, that the 640 x 350 page fills in an area of w x h.
SDL_Rect EgaViewRect(int w, int h);
// The page pixel under a point of the window (not clamped: the mouse driver clamps).
void WindowToPage(const SDL_Rect& view, int wx, int wy, int& px, int& py);
// Where in the window a page pixel's centre lies.
void PageToWindow(const SDL_Rect& view, int px, int py, int& wx, int& wy);
// A key as the BIOS gives it: ch, and for an extended key ch 0 and its scan code. False for keys
// that come as text instead (letters, digits, punctuation) or give nothing.
bool DosKey(const SDL_Keysym& key, uint8_t& ch, uint8_t& scan);
// The speaker's square wave: n samples, phase advancing by step a sample (2^32 = one period),
// silence when step is 0.
void FillSquareWave(int16_t* out, int n, uint32_t step, uint32_t& phase);
// The line for a player whose folder has no pictures. A build that plays in a folder of its own
// (play_dir, while it exists: `make run`'s) names that folder; otherwise the line names where the
// bundled pictures are installed, and the launcher that starts the game in a folder with them.
std::string NoPicturesHint(const std::string& pictures_dir, const std::string& play_dir = "");

// Standard error shut off (returns what RestoreStderr takes back) around a call whose library
// writes lines of its own there.
int MuteStderr();
void RestoreStderr(int saved);
