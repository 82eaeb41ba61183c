// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The BIOS keyboard buffer: 15 keys, each a character and a scan code.
#include "platform/keyboard.hpp"

#include "platform/host.hpp"

namespace {
struct Key {
  uint8_t ch, scan;
};
constexpr int BufferKeys = 15;  // the BIOS buffer holds 15 keys; further keys are dropped
Key g_buffer[BufferKeys];
int g_head = 0, g_count = 0;
bool g_scan_due = false;
uint8_t g_scan = 0;

bool Available() { return g_scan_due || g_count > 0; }
}  // namespace

void KeyboardReset() {
  g_head = g_count = 0;
  g_scan_due = false;
}

bool KeyboardEmpty() { return !Available(); }

void KeyboardPush(uint8_t ch, uint8_t scan) {
  HostInputDelivered();
  if (g_count == BufferKeys) return;
  g_buffer[(g_head + g_count) % BufferKeys] = {ch, scan};
  ++g_count;
}

bool KeyPressed() {
  if (Available()) return true;
  HostPoll(false);
  return Available();
}

uint8_t ReadKey() {
  while (!Available()) HostPoll(true);
  HostInputConsumed();
  if (g_scan_due) {
    g_scan_due = false;
    return g_scan;
  }
  Key k = g_buffer[g_head];
  g_head = (g_head + 1) % BufferKeys;
  --g_count;
  if (k.ch == 0) {
    g_scan_due = true;
    g_scan = k.scan;
  }
  return k.ch;
}
