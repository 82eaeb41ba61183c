// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The PCX reader: a 640 x 350, 16-colour picture decoded straight into page 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

enum PcxResult { PcxLoaded, PcxNotEga, PcxUnreadable };
PcxResult ReadPcx(std::string_view name);  // opens name + ".PCX"

// Where the picture bytes come from: Read fills up to count bytes and returns how many it gave
// (fewer at the end of the data) or -1 for a failed read.
struct PcxSource {
  int32_t (*Read)(void* context, uint8_t* buffer, uint32_t count);
  void* Context;
};
// The decoding steps of ReadPcx after the file is open (header test, planes into page 0).
PcxResult DecodePcx(const PcxSource& source);
// ReadPcx on a file already in memory (the same steps, with the bytes for the file).
PcxResult ReadPcxBytes(const uint8_t* data, size_t size);
