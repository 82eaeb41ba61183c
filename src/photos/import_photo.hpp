// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// A photo file made into a picture file the game lists, the way mirako-convert does it: decoded,
// converted, and written whole or not at all. The tool, the game and the launcher all come
// through here, so a photo gives the same file and the same one-line reasons everywhere.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "photos/convert_image.hpp"

// Converts the photo at input into the picture file at output (a path) with the given options.
// Without force it refuses an output that exists, and a picture in the output's folder of the
// same name in another case (the game folds case) or in the other format (the game would list
// both and open only one); with force it writes anyway. It never replaces anything but a regular
// file. Empty on success, otherwise one line without a newline naming the file it is about: "INPUT:
// why" or "OUTPUT: why". The lines about names taken end with a hint to use --force.
std::string ConvertPhotoFile(const std::string& input, const std::string& output,
                             const ConvertOptions& options, bool force);

struct PhotoImport {
  std::string Name;   // the file name written in the folder, on success
  std::string Error;  // otherwise the one-line reason, "PHOTO: why" or "FOLDER/NAME: why"
};

// Converts the photo with the tool's defaults (PCX in the standard colours, filling the screen,
// error diffusion) into folder, named as the tool names it (DefaultOutputName). A name already
// taken there is refused, or with freeName replaced by the first free one of NAME2 to NAME99 (the
// number at the end of the name: HOLIDAY_.PCX, HOLIDAY2.PCX), so no file of the player's is ever
// replaced.
PhotoImport ImportPhoto(const std::string& photo, const std::string& folder, bool freeName);

// The photo converted with the tool's defaults into a picture file's bytes, and the name the tool
// gives it (DefaultOutputName), for a caller that puts it into a folder itself. Empty on success,
// otherwise the one-line reason, "PHOTO: why".
std::string ConvertPhotoToBytes(const std::string& photo, std::string& name,
                                std::vector<uint8_t>& bytes);

// Writes data to path through a temporary file in the same folder, so path is either the whole
// new file or untouched. Without force an existing path is left alone; with it only a regular
// file is replaced. Empty on success, otherwise the reason.
std::string WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                                bool force);
