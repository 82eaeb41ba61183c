// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Decoding everyday image files, each format with its own library: JPEG (libjpeg) and PNG
// (libpng) row by row, JPEG at a reduced scale where the picture is far larger than the screen;
// GIF (giflib), TIFF (libtiff) and WebP (libwebp) frame by frame; BMP with a strict reader of
// our own. The picture's size, as the library will decode it, is checked before any pixel memory
// is taken; a file that ends early is an error, never a half-grey picture; the EXIF (JPEG) or
// TIFF orientation is applied. Anything else is refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "photos/convert_image.hpp"

// Larger pictures are refused before decoding. JPEG, BMP and non-interlaced PNG hold only a few
// rows; the other decoders, and a picture to be turned, hold the whole frame, at most 4 bytes a
// pixel.
constexpr int64_t ConvertMaxPixels = 100'000'000;

// A JPEG of more scans is refused: each scan of a progressive file is a pass over the whole
// picture, so this bounds the time any accepted file takes (encoders write 10 or fewer).
constexpr int JpegMaxScans = 32;

// Test seam: called once the decoder has read the picture's header and before its pixels.
extern void (*PhotoReadHook)();

// Decodes path into image at full size. Empty on success, otherwise the one-line reason.
std::string LoadImageFile(const std::string& path, RgbImage& image);

// Decodes path straight into the 640 x 350 linear-light picture the converter works on (as
// ResampleToEga would make it), without holding the whole decoded picture where the format
// allows. Empty on success, otherwise the one-line reason.
std::string LoadImageForEga(const std::string& path, ConvertFitMode fit,
                            std::vector<float>& linear);
