// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The game's photo converter where the photos subsystem reads photos: the tool's own import.
#include "hosts/sdl/put_files.hpp"
#include "photos/import_photo.hpp"

namespace {
bool Convert(const std::string& photo, std::string& nameOrWhy) {
  PhotoImport r = ImportPhoto(photo, ".", true);
  nameOrWhy = r.Error.empty() ? r.Name : r.Error;
  // The reason names the photo already; the caller names it once.
  if (!r.Error.empty() && nameOrWhy.rfind(photo + ": ", 0) == 0) {
    nameOrWhy.erase(0, photo.size() + 2);
  }
  return r.Error.empty();
}
}  // namespace

PhotoConverter GamePhotoConverter() { return Convert; }
