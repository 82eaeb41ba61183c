// Heap blocks with their sizes tracked, so tests can see that a game frees what it allocated.
#include "platform/memory.hpp"

#include <cassert>

namespace {
size_t g_bytes = 0;
size_t g_blocks = 0;
}  // namespace

uint8_t* GetMem(uint16_t size) {
  g_bytes += size;
  ++g_blocks;
  return new uint8_t[size ? size : 1]();
}

void FreeMem(uint8_t*& block, uint16_t size) {
  if (!block) return;
  assert(g_bytes >= size && g_blocks > 0);
  g_bytes -= size;
  --g_blocks;
  delete[] block;
  block = nullptr;
}

size_t MemInUse() { return g_bytes; }
size_t BlocksInUse() { return g_blocks; }
