// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// ReadScr on arbitrary files, into page 0 or 1 by the input's length. Besides the sanitizers'
// checks: nothing may reach the other page, nor more than a run's surplus past the plane.
#include "fuzz_support.hpp"
#include "pictures/scr.hpp"
#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "platform/graphics.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile file("FUZZ.SCR", data, size);
  GraphReset();
  FilesReset();
  uint16_t page = size & 1;
  uint16_t status = ReadScr("FUZZ", page);
  if (status > ScrReadFailed) __builtin_trap();
  uint32_t start = page ? 0x8000 : 0;
  if (!FuzzPlanesClearOutside(Ega.Planes, start, start + EgaPageBytes + 255)) __builtin_trap();
  if (Ega.MapMask != 0x0F && size >= 16) __builtin_trap();
  return 0;
}
