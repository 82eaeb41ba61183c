// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// A build without the photo decoders: PCX and SCR files are still copied in.
#include "hosts/sdl/put_files.hpp"

PhotoConverter GamePhotoConverter() { return nullptr; }
