// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The converter's image processing, from the decoded photo to the file bytes. Everything between
// decoding and the file writers works in linear light: that is where averaging and error
// diffusion give the tones the eye sees. The steps have rooms of their own: resample, dither,
// error_measure (the measure the SCR palette's choice minimises), scr_palette and
// palette_order, on the tables of srgb.
#include "photos/convert_image.hpp"

#include <cstring>
#include <filesystem>
#include <memory>

#include "photos/srgb.hpp"
#include "photos/utf8_path.hpp"
#include "pictures/picture_files.hpp"
#include "platform/ega.hpp"

EgaImage ConvertToEga(const RgbImage& source, const ConvertOptions& options) {
  return ConvertLinearToEga(ResampleToEga(source, options.Fit), options);
}

EgaImage ConvertLinearToEga(const std::vector<float>& linear, const ConvertOptions& options) {
  EgaImage image;
  image.Indices.assign(photos::N, 0);
  if (options.Format == ConvertFormat::Scr)
    ChoosePalette(linear.data(), options.Dither, image.Palette);
  else
    std::memcpy(image.Palette, StandardEgaPalette, 16);
  DitherToPalette(linear.data(), image.Palette, options.Dither, image.Indices.data());
  return image;
}

std::vector<uint8_t> EncodeEgaImage(const EgaImage& image, ConvertFormat format) {
  if (image.Indices.size() != static_cast<size_t>(photos::N)) return {};
  auto picture = std::make_unique<PlanarPicture>();
  PlanarFromIndices(image.Indices.data(), *picture);
  if (format == ConvertFormat::Pcx) return EncodePcx(*picture);
  std::memcpy(picture->Palette, image.Palette, 16);
  return EncodeScr(*picture);
}

std::string DefaultOutputName(const std::string& inputPath, ConvertFormat format) {
  std::string stem = Utf8Name(Utf8Path(inputPath).stem());
  std::string name;
  for (unsigned char c : stem) {
    if (name.size() == 8) break;
    // Letters, digits and the punctuation DOS allows in a name; anything else becomes '_'.
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::strchr("_-!#$%&'()@^`{}~", c) != nullptr;
    name.push_back(ok && c != 0 ? static_cast<char>(c) : '_');
  }
  if (name.empty()) name = "PICTURE";
  return name + (format == ConvertFormat::Pcx ? ".PCX" : ".SCR");
}
