// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The browser backend. The JavaScript half (host_web.js) only queues events and draws what it is
// given; every decision is taken here, on the program's own stack.
#include "hosts/web/web_host.hpp"

#include <emscripten.h>

#include <string>

#include "hosts/web/tab_record.hpp"
#include "platform/cp437.hpp"
#include "platform/ega.hpp"
#include "platform/keyboard.hpp"
#include "platform/mouse_driver.hpp"

namespace {
// A busy program gives the browser a turn, and shows its screen, at least this often.
constexpr double FrameMs = 16;
constexpr uint32_t DayMs = 24u * 3600u * 1000u;

// Event records the page queues: kind and five values.
enum EventKind { EvKey = 1, EvText = 2, EvMove = 3, EvButtons = 4, EvBlur = 5, EvJob = 6 };
constexpr int EventInts = 6;
}  // namespace

// clang-format off
EM_JS(int, WebPullEvent, (int32_t* out), { return Module.mirakoHost.pull(out); });
EM_JS(int, WebQueued, (), { return Module.mirakoHost.queue.length; });
EM_ASYNC_JS(void, WebWaitEvent, (), { await Module.mirakoHost.wait(); });
EM_ASYNC_JS(void, WebYield, (), { await Module.mirakoHost.yieldTurn(); });
EM_JS(void, WebPresent, (const uint8_t* rgba), { Module.mirakoHost.present(rgba); });
EM_JS(void, WebTone, (int hz), { Module.mirakoHost.tone(hz); });
EM_JS(void, WebSolved, (int solved), { Module.mirakoHost.solved(solved); });
EM_JS(void, WebShowDisplay, (int on), { Module.mirakoHost.showDisplay(on); });
EM_JS(void, WebText, (const char* s, int n), { Module.mirakoHost.text(UTF8ToString(s, n)); });
EM_JS(double, WebNowMs, (), { return performance.now(); });
EM_JS(double, WebLocalTimeMs, (), {
  var d = new Date();
  return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
});
EM_JS(double, WebFixedClockMs, (), { return Module.mirakoHost.fixedClockMs; });
// clang-format on

WebHost::WebHost() : rgba_(static_cast<size_t>(EgaWidth) * EgaHeight * 4, 0) {
  for (size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
  double fixed = WebFixedClockMs();
  if (fixed >= 0) clock_start_ms_ = static_cast<int64_t>(fixed);
}

bool WebHost::OpenDisplay() {
  WebShowDisplay(1);
  return true;
}

void WebHost::CloseDisplay() { WebShowDisplay(0); }

void WebHost::Present(const uint32_t* pixels) {
  // 0xFFRRGGBB words to the R, G, B, A bytes of ImageData.
  uint8_t* out = rgba_.data();
  for (size_t i = 0, n = static_cast<size_t>(EgaWidth) * EgaHeight; i < n; ++i, out += 4) {
    uint32_t p = pixels[i];
    out[0] = static_cast<uint8_t>(p >> 16);
    out[1] = static_cast<uint8_t>(p >> 8);
    out[2] = static_cast<uint8_t>(p);
  }
  WebPresent(rgba_.data());
  last_present_ms_ = WebNowMs();
}

bool WebHost::Deliver(const int32_t* e) {
  switch (e[0]) {
    case EvKey:
      KeyboardPush(static_cast<uint8_t>(e[1]), static_cast<uint8_t>(e[2]));
      return true;
    case EvText: {
      // One Unicode character, typed: the code page's letter, or nothing when it has none.
      uint32_t c = static_cast<uint32_t>(e[1]);
      std::string utf8;
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else if (c < 0x800) {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (c >> 12));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        return false;
      }
      std::string cp = Cp437(utf8);
      if (c < 32 || c == 127 || cp.size() != 1 || (cp[0] == '?' && c != '?')) return false;
      KeyboardPush(static_cast<uint8_t>(cp[0]), 0);
      return true;
    }
    case EvMove:
      MouseDriverMotion(e[1], e[2]);
      return true;
    case EvButtons: {
      uint16_t b = static_cast<uint16_t>(e[1] & 3);
      if (b == buttons_) return false;
      buttons_ = b;
      MouseDriverButtons(buttons_);
      HostButtonsChanged();
      return true;
    }
    case EvJob:
      WebRunJob(e + 1);
      return false;  // no input: a waiting program waits on
    case EvBlur:
      // A button held while the page loses the focus may never report its release.
      if (buttons_ == 0) return false;
      buttons_ = 0;
      MouseDriverButtons(0);
      return true;
    default:
      return false;
  }
}

bool WebHost::Drain() {
  bool delivered = false;
  int32_t e[EventInts];
  while (!HostHoldsInput() && WebPullEvent(e)) delivered |= Deliver(e);
  return delivered;
}

void WebHost::YieldIfDue() {
  double now = WebNowMs();
  if (now - last_present_ms_ >= FrameMs) HostPresentNow();
  if (now - last_yield_ms_ >= FrameMs) {
    WebYield();
    last_yield_ms_ = WebNowMs();
  }
}

void WebHost::WaitEvents() {
  KeepTabGame(solved_);
  for (;;) {
    if (Drain()) return;
    WebWaitEvent();  // resolves once the page has queued an event
    last_yield_ms_ = WebNowMs();
  }
}

void WebHost::PumpEvents() {
  if (!HostHoldsInput() && WebQueued() > 0) Drain();
  YieldIfDue();
}

void WebHost::Sleep(uint32_t ms) {
  slept_ms_ += ms;
  emscripten_sleep(ms);
  last_yield_ms_ = WebNowMs();
}

void WebHost::Tone(uint32_t hz) { WebTone(static_cast<int>(hz)); }

uint32_t WebHost::TimeOfDayMs() {
  if (clock_start_ms_ >= 0) return static_cast<uint32_t>((clock_start_ms_ + slept_ms_) % DayMs);
  return static_cast<uint32_t>(static_cast<uint64_t>(WebLocalTimeMs()) % DayMs);
}

void WebHost::TextOut(std::string_view utf8) {
  WebText(utf8.data(), static_cast<int>(utf8.size()));
}

void WebHost::SetSolved(bool solved) {
  WebSolved(solved ? 1 : 0);
  solved_ = solved;
  // Before the fanfare, so a reload during it comes back to the solved board; any other change
  // is kept at the next idle point, after the canvas has been shown.
  if (solved) KeepTabGame(true);
}
