// Decoding everyday image files through SDL2_image, with a size check before decoding.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert_image.hpp"

// Reads the picture size from a PNG, GIF, BMP, JPEG, WebP or TIFF header held in data. False when
// the header is not recognised or not complete in the bytes given.
bool SniffImageSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height);

// Decodes path into image. Empty on success, otherwise the one-line reason.
std::string LoadImageFile(const std::string& path, RgbImage& image);
