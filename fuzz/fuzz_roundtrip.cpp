// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Pictures through the writers and back through the readers: the input makes a picture (16
// palette bytes, then (count, byte) runs tiled over the four planes, so both flat and noisy
// planes come up); written as PCX, raw SCR and compressed SCR (when it fits), each file must read
// back to the same planes, and the SCR files to the same palette, on page 0 or on page 1.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.hpp"
#include "pictures/pcx.hpp"
#include "pictures/picture_files.hpp"
#include "pictures/scr.hpp"
#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "platform/graphics.hpp"

namespace {
void Require(bool ok) {
  if (!ok) std::abort();
}

__attribute__((no_sanitize("coverage"))) bool PageHolds(int page, const PlanarPicture& picture) {
  for (int p = 0; p < 4; ++p) {
    if (std::memcmp(&Ega.Planes[p][EgaPageOffset[page]], picture.Planes[p], EgaPageBytes) != 0)
      return false;
  }
  return true;
}

__attribute__((no_sanitize("coverage"))) void MakePicture(const uint8_t* data, size_t size,
                                                          PlanarPicture& picture) {
  std::memset(&picture, 0, sizeof picture);
  for (size_t i = 0; i < 16 && i < size; ++i) picture.Palette[i] = data[i] & 0x3F;
  if (size <= 16) return;
  const uint8_t* runs = data + 16;
  size_t n = size - 16, at = 0;
  uint8_t* out = &picture.Planes[0][0];
  const size_t total = sizeof picture.Planes;
  for (size_t k = 0; at < total; k += 2) {
    uint32_t count = runs[k % n] + 1u;
    uint8_t value = runs[(k + 1) % n];
    for (uint32_t c = 0; c < count && at < total; ++c) out[at++] = value;
  }
}

void ReadBackScr(const std::vector<uint8_t>& bytes, const PlanarPicture& picture, int page) {
  FuzzInputFile file("RT.SCR", bytes.data(), bytes.size());
  GraphReset();
  FilesReset();
  Require(ReadScr("RT", static_cast<uint16_t>(page)) == ScrLoaded);
  Require(PageHolds(page, picture));
  Require(std::memcmp(Ega.Palette, picture.Palette, 16) == 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PlanarPicture picture;
  MakePicture(data, size, picture);

  GraphReset();
  std::vector<uint8_t> pcx = EncodePcx(picture);
  Require(ReadPcxBytes(pcx.data(), pcx.size()) == PcxLoaded);
  Require(PageHolds(0, picture));
  Require(std::memcmp(Ega.Palette, StandardEgaPalette, 16) == 0);

  int page = size & 1;
  ReadBackScr(EncodeScrRaw(picture), picture, page);
  std::vector<uint8_t> packed = EncodeScrCompressed(picture);
  if (!packed.empty()) ReadBackScr(packed, picture, page);

  // Planes to colour indices and back again are the same planes.
  static std::vector<uint8_t> indices(EgaWidth * EgaHeight);
  static PlanarPicture again;
  IndicesFromPlanar(picture, indices.data());
  PlanarFromIndices(indices.data(), again);
  Require(std::memcmp(again.Planes, picture.Planes, sizeof picture.Planes) == 0);
  return 0;
}
