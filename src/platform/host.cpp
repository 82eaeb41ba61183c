// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The polling rule that keeps a busy-polling DOS program from burning a host core.
#include "platform/host.hpp"

#include "platform/ega.hpp"
#include "platform/program.hpp"

namespace {
Host* g_host = nullptr;
void (*g_quit_handler)() = nullptr;
bool g_quit_requested = false;
uint64_t g_consumed = 0;
uint64_t g_delivered = 0;
uint64_t g_last_draw = ~0ull, g_last_consumed = ~0ull, g_last_delivered = ~0ull;
uint64_t g_presented = ~0ull;
int g_streak = 0;
int g_hold = 0;             // polls left before the host delivers more input
bool g_after_wait = false;  // taking in what came during a Delay: no hold
bool g_solved = false;
// The visible page as last converted; only the lines that changed since are converted again.
EgaFrame g_frame;
// The host has not been given the whole page yet (a new host, or one that lost its frame).
bool g_host_behind = true;
// The host takes the page into frame memory of its own (LockFrame), until it first declines.
bool g_host_locks = true;

// A loop tests keys and buttons in several polls per pass. After any change the program runs
// this many quiet polls (more than any loop makes in one pass) before it counts as idle, so
// every test of a pass has seen the new state.
constexpr int IdleStreak = 12;
}  // namespace

void SetHost(Host* host) {
  g_host = host;
  g_quit_requested = false;
  g_presented = ~0ull;
  g_host_behind = true;
  g_host_locks = true;
  g_streak = 0;
  g_hold = 0;
  g_solved = false;
}

Host* CurrentHost() { return g_host; }

void SetQuitHandler(void (*handler)()) { g_quit_handler = handler; }

void HostRequestQuit() { g_quit_requested = true; }

// The window was closed: the program's own exit, or a plain end when it registered none.
static void Quit() {
  g_quit_requested = false;
  if (g_quit_handler) g_quit_handler();
  Halt(0);
}

void HostInputConsumed() { ++g_consumed; }

void HostButtonsChanged() {
  if (!g_after_wait) g_hold = ButtonHoldPolls;
}

bool HostHoldsInput() { return g_hold > 0; }

void HostTakeInputAfterWait() {
  if (!g_host) return;
  g_hold = 0;
  g_after_wait = true;
  g_host->PumpEvents();
  g_after_wait = false;
}

void HostInputDelivered() { ++g_delivered; }

void HostPresentNow() {
  if (!g_host || g_presented == Ega.DrawSerial) return;
  g_presented = Ega.DrawSerial;
  g_host->FrameStarts();
  const int page = Ega.VisualPage;
  if (g_host_locks) {
    // Straight into the host's own frame memory: only the lines that changed are converted.
    EgaLineSpan span = EgaChangedLines(g_frame, page);
    if (g_host_behind) span = {0, EgaHeight};
    // Memory changed but nothing the page shows: the host still gets its frame (one line of it),
    // as after any change, and draws it again.
    if (span.Count == 0) span = {0, 1};
    int first = span.First, count = span.Count, pitch = 0;
    if (uint32_t* frame = g_host->LockFrame(first, count, pitch)) {
      g_host_behind = false;
      EgaRenderLines(page, first, count, frame, pitch);
      g_host->PresentLocked();
      return;
    }
    g_host_locks = false;  // it takes the page through Present; the kept pixels are made afresh
  }
  EgaRenderChanged(g_frame, page);
  g_host_behind = false;
  g_host->Present(g_frame.Pixels.data());
}

void HostFrameLost() {
  g_presented = ~0ull;
  g_host_behind = true;
  g_host_locks = true;
  HostPresentNow();
}

void HostSetSolved(bool solved) {
  if (solved == g_solved) return;
  g_solved = solved;
  if (g_host) g_host->SetSolved(solved);
}

void HostPoll(bool must_wait) {
  if (!g_host) return;
  if (g_quit_requested) Quit();
  // A key left waiting is not news: a loop that does not read keys (the wait for a button to
  // come up) would never become idle, though only new input can end it.
  bool quiet = Ega.DrawSerial == g_last_draw && g_consumed == g_last_consumed &&
               g_delivered == g_last_delivered;
  g_streak = quiet ? g_streak + 1 : 0;
  g_last_draw = Ega.DrawSerial;
  g_last_consumed = g_consumed;
  g_last_delivered = g_delivered;
  if (must_wait || g_streak >= IdleStreak) {
    HostPresentNow();
    g_hold = 0;  // the program is idle: it has seen the last button change
    g_host->WaitEvents();
    g_streak = 0;
    if (g_quit_requested) Quit();
  } else {
    if (g_hold > 0) --g_hold;
    g_host->PumpEvents();
  }
}
