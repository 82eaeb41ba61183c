// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// WebP through libwebp: the file read whole (it is compressed; a bound keeps that small), its
// size asked of the library, then the frame decoded whole and handed on a row at a time.
#include <webp/decode.h>

#include <vector>

#include "photos/decode.hpp"

namespace {

constexpr int64_t kWebpMaxFile = 64 << 20;

struct WebpOutput {
  WebPDecoderConfig* Config;
  ~WebpOutput() { WebPFreeDecBuffer(&Config->output); }
};

}  // namespace

std::string DecodeWebp(FILE* f, int64_t size, RowTarget& target) {
  if (size > kWebpMaxFile) return "a WebP file of more than 64 MB is not read";
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (!ReadPhotoFileAt(f, 0, data.data(), data.size())) return kCutShort;
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return "cannot decode the WebP: wrong library version";
  VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &config.input);
  if (status == VP8_STATUS_NOT_ENOUGH_DATA) return kCutShort;
  if (status != VP8_STATUS_OK) return "cannot decode the WebP: its header is damaged";
  if (std::string why = CheckSize(config.input.width, config.input.height); !why.empty())
    return why;
  if (config.input.has_animation) return "an animated WebP is not read";
  bool alpha = config.input.has_alpha != 0;
  config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
  WebpOutput output{&config};
  status = WebPDecode(data.data(), data.size(), &config);
  if (status == VP8_STATUS_NOT_ENOUGH_DATA) return kCutShort;
  if (status != VP8_STATUS_OK) return "cannot decode the WebP: its data is damaged";
  const WebPRGBABuffer& pixels = config.output.u.RGBA;
  int width = config.output.width, height = config.output.height;
  if (width != config.input.width || height != config.input.height)
    return "cannot decode the WebP: its frame and its header disagree";
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
  target.Start(width, height);
  for (int y = target.FirstRow(); y <= target.LastRow(); ++y) {
    const uint8_t* row = pixels.rgba + static_cast<size_t>(y) * pixels.stride;
    if (alpha) {
      RgbaToRgb(row, width, rgb.data());
      row = rgb.data();
    }
    target.Row(y, row);
  }
  return {};
}
