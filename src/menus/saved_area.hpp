// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// A screen area saved as an image block by the panel that covers it. The panel puts it back and
// frees it when it closes; the block is also freed when the program ends (Halt unwinds) while the
// panel is still open, so that one process can run game after game.
#pragma once
#include <cstdint>

#include "platform/graphics.hpp"
#include "platform/memory.hpp"

struct SavedArea {
  uint8_t* Block = nullptr;
  uint16_t Size = 0;
  SavedArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2) : Size(ImageSize(x1, y1, x2, y2)) {
    Block = GetMem(Size);
    GetImage(x1, y1, x2, y2, Block);
  }
  ~SavedArea() { FreeMem(Block, Size); }
  SavedArea(const SavedArea&) = delete;
  SavedArea& operator=(const SavedArea&) = delete;
  // Back in copy mode at its top-left corner, and freed.
  void PutBack(int16_t x, int16_t y) {
    PutImage(x, y, Block, CopyPut);
    FreeMem(Block, Size);
  }
};
