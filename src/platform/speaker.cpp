// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The PC speaker: the host synthesises (or logs) the tone.
#include "platform/speaker.hpp"

#include "platform/host.hpp"

void Sound(uint16_t hz) {
  if (Host* h = CurrentHost()) h->Tone(hz);
}

void NoSound() {
  if (Host* h = CurrentHost()) h->Tone(0);
}

void Delay(uint16_t ms) {
  Host* h = CurrentHost();
  if (!h) return;
  HostPresentNow();  // what was drawn before the wait is on screen during it
  h->Sleep(ms);
  HostTakeInputAfterWait();
}
