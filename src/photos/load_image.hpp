// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Decoding everyday image files. The true picture size is read and checked before any pixel
// memory is taken: JPEG and PNG through libjpeg and libpng, row by row (JPEG at a reduced scale
// where the picture is far larger than the screen), BMP, GIF, TIFF and WebP through SDL2_image
// once their real frame headers have been read. Anything else is refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "photos/convert_image.hpp"

// Larger pictures are refused before decoding. JPEG and non-interlaced PNG hold only a few rows;
// the other decoders hold the whole frame, at most 4 bytes a pixel.
constexpr int64_t ConvertMaxPixels = 100'000'000;

// Decodes path into image at full size. Empty on success, otherwise the one-line reason.
std::string LoadImageFile(const std::string& path, RgbImage& image);

// Decodes path straight into the 640 x 350 linear-light picture the converter works on (as
// ResampleToEga would make it), without holding the whole decoded picture where the format
// allows. Empty on success, otherwise the one-line reason.
std::string LoadImageForEga(const std::string& path, ConvertFitMode fit,
                            std::vector<float>& linear);
