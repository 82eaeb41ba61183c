// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The game's photo converter where the photos subsystem reads photos: the tool's own conversion.
#include "hosts/sdl/put_files.hpp"
#include "photos/import_photo.hpp"

namespace {
bool Convert(const std::string& photo, std::string& name, std::string& bytes, std::string& why) {
  std::vector<uint8_t> data;
  why = ConvertPhotoToBytes(photo, name, data);
  // The reason names the photo already; the caller names it once.
  if (why.rfind(photo + ": ", 0) == 0) why.erase(0, photo.size() + 2);
  bytes.assign(data.begin(), data.end());
  return why.empty();
}
}  // namespace

PhotoConverter GamePhotoConverter() { return Convert; }
