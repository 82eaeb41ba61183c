// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The one small interface a host implements: the window (hosts/sdl), the page (hosts/web) or the
// script runner (hosts/script). The platform layer calls it and never includes a host. Input goes
// the other way, through KeyboardPush, MouseDriverMotion, MouseDriverButtons and HostRequestQuit.
#pragma once
#include <cstdint>
#include <string_view>

class Host {
 public:
  virtual ~Host() = default;
  // The adapter test: false when no display can be had.
  virtual bool OpenDisplay() = 0;
  // Back to the text screen.
  virtual void CloseDisplay() = 0;
  // The visible page as 640 x 350 pixels 0xFFRRGGBB (the picture changed since the last call).
  virtual void Present(const uint32_t* pixels) = 0;
  // The page is about to be converted for showing (a host may time the frame from here).
  virtual void FrameStarts() {}
  // A host that can take the page straight into its own frame memory gives it here: 640 x 350
  // pixels 0xFFRRGGBB, rows pitch pixels apart, returned from row first on. Only rows first to
  // first + count - 1 changed and are written; the others must keep what they show. The host may
  // widen the span (to the whole frame when its memory is new). PresentLocked then shows it.
  // Null: the page comes through Present instead.
  virtual uint32_t* LockFrame(int& first, int& count, int& pitch) {
    (void)first, (void)count, (void)pitch;
    return nullptr;
  }
  virtual void PresentLocked() {}
  // Blocks until at least one input event has been delivered. The program is idle.
  virtual void WaitEvents() = 0;
  // Delivers input that is already waiting, without blocking.
  virtual void PumpEvents() = 0;
  // Waits ms milliseconds (real or virtual).
  virtual void Sleep(uint32_t ms) = 0;
  // Speaker: a square wave of hz, 0 for silence.
  virtual void Tone(uint32_t hz) = 0;
  // Time of day in milliseconds since midnight.
  virtual uint32_t TimeOfDayMs() = 0;
  // Text-screen output, UTF-8.
  virtual void TextOut(std::string_view utf8) = 0;
  // The puzzle on the board is solved (true) or no longer (false): a note outside the game's
  // screen, such as the window's title. The screen itself shows nothing of it.
  virtual void SetSolved(bool solved) { (void)solved; }
};

void SetHost(Host* host);  // null: a silent host that is never idle-blocked (unit tests)
Host* CurrentHost();

// The polling rule: the game polls (KeyPressed, ReadKey, a mouse read) through here. When nothing
// was drawn and no input consumed since the previous poll, the program is idle: the host shows the
// visible page if it changed and blocks for input. must_wait: the caller cannot go on without
// input.
void HostPoll(bool must_wait);
void HostInputConsumed();   // a key was taken by the program
void HostInputDelivered();  // the host delivered input (keyboard and mouse driver call this)
void HostRequestQuit();     // the window was closed
void HostPresentNow();      // show the visible page if it changed (before a delay, for example)
void HostFrameLost();       // the host lost its frame memory: convert and show the page again now
// Button changes. A host delivers a queued button change, calls HostButtonsChanged, and leaves
// the rest of its queue alone while HostHoldsInput: the next ButtonHoldPolls polls see the change,
// so a press and release queued together are each seen by a whole pass of the program's loop.
// Input that came while the program waited in Delay is taken at the wait's end in one go,
// without that hold: the program reads no button while it waits, so a press and release both
// made then are never seen, and a button still held is seen held. Keys wait in their buffer.
constexpr int ButtonHoldPolls = 40;
void HostButtonsChanged();
bool HostHoldsInput();
void HostTakeInputAfterWait();  // Delay's end
// The solved note: passed on to the host when it changes. Until the next swap, level or picture.
void HostSetSolved(bool solved);
