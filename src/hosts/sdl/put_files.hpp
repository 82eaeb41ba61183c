// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Files given to the game (as arguments, or dropped on its icon) put into the play folder, the
// current one, before the game starts: photos converted with the converter's defaults, PCX and
// SCR files copied as they are. No file there is ever replaced: a name taken gets a free one.
#pragma once
#include <string>
#include <vector>

// Converts the photo into a picture file's bytes: true with them and the name the converter gives
// it, or false with the one-line reason.
using PhotoConverter = bool (*)(const std::string& photo, std::string& name, std::string& bytes,
                                std::string& why);
// The converter of this build (photo_import.cpp), or nullptr when it reads no photos.
PhotoConverter GamePhotoConverter();

struct PutLine {
  bool Ok = false;
  std::string Text;     // one line, without the program's name: "FILE: ..."
  std::string Swedish;  // the same line in the game's language, for the message box
  // The picture's name in the folder, when it was put in.
  std::string Name = {};
};
// One line for each file, in order; a file that fails does not stop the others. Each is written
// whole or not at all under the first free name, claimed exclusively (another game started at
// once takes the next). A new picture that falls outside the names the picture menu lists says
// so, and one that pushes a listed picture out names that picture.
std::vector<PutLine> PutFilesInPlayFolder(const std::vector<std::string>& files,
                                          PhotoConverter convert);
