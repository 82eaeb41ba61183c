// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The browser backend: the visible page on the page's canvas, keys and mouse queued by the
// page's listeners and pulled here, the speaker as one WebAudio oscillator. Waiting suspends the
// program (ASYNCIFY) until a listener has queued something.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host.hpp"

class WebHost : public Host {
 public:
  WebHost();
  bool OpenDisplay() override;
  void CloseDisplay() override;
  void Present(const uint32_t* pixels) override;
  void WaitEvents() override;
  void PumpEvents() override;
  void Sleep(uint32_t ms) override;
  void Tone(uint32_t hz) override;
  uint32_t TimeOfDayMs() override;
  void TextOut(std::string_view utf8) override;
  void SetSolved(bool solved) override;

 private:
  bool Drain();
  bool Deliver(const int32_t* event);  // event: kind and five values
  void YieldIfDue();

  std::vector<uint8_t> rgba_;  // the canvas's ImageData bytes: R, G, B, A
  uint16_t buttons_ = 0;
  double last_yield_ms_ = 0;
  double last_present_ms_ = 0;
  int64_t clock_start_ms_ = -1;  // >= 0: a fixed clock that advances only in Sleep
  uint64_t slept_ms_ = 0;
  bool solved_ = false;
};

// Work the page hands to the program's own stack (a file to write into the game's folder, which
// may wait for the folder's store): the event's five values. The page's program defines it.
void WebRunJob(const int32_t* values);
