// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The current picture and its loading into page 0.
#pragma once
#include <string>

struct PictureState {
  std::string PictureName;  // without extension, at most 80 characters
  std::string PictureKind;  // "SCR" or "PCX"
};
extern PictureState Picture;

void LoadScrPicture();
void LoadPcxPicture();
// The loader choice rule: SCR, else PCX, else nothing (exact, upper case).
void LoadCurrentPicture();
void ResetPictureState();
