// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Heap blocks with their sizes tracked, so tests can see that a game frees what it allocated,
// and so a reset can release what a game stopped in the middle of a menu still held.
#include "platform/memory.hpp"

#include <cassert>
#include <unordered_map>

namespace {
// Never destroyed: blocks still held at exit stay reachable, not leaked.
std::unordered_map<uint8_t*, uint16_t>& Live() {
  static auto* live = new std::unordered_map<uint8_t*, uint16_t>;
  return *live;
}
size_t g_bytes = 0;
}  // namespace

uint8_t* GetMem(uint16_t size) {
  uint8_t* block = new uint8_t[size ? size : 1]();
  Live()[block] = size;
  g_bytes += size;
  return block;
}

void FreeMem(uint8_t*& block, uint16_t size) {
  if (!block) return;
  auto it = Live().find(block);
  assert(it != Live().end() && it->second == size);
  if (it != Live().end()) {
    g_bytes -= it->second;
    Live().erase(it);
  }
  (void)size;
  delete[] block;
  block = nullptr;
}

void MemReset() {
  for (auto& [block, size] : Live()) delete[] block;
  Live().clear();
  g_bytes = 0;
}

size_t MemInUse() { return g_bytes; }
size_t BlocksInUse() { return Live().size(); }
