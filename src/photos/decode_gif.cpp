// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// GIF through giflib: the first frame on the logical screen, as a browser shows it, transparent
// and uncovered parts black. The block structure is walked to the trailer first, so every
// frame's size is checked and a file that ends early is refused before anything is decoded.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "photos/decode.hpp"

namespace {

// Only the block framing is followed here, no pixels are decoded. An empty string means the
// trailer was reached after at least one image. The file position is left wherever the walk
// stopped, so the caller must seek back to 0 before decoding.
std::string WalkGif(FILE* f) {
  uint8_t d[13];
  if (!ReadPhotoFileAt(f, 0, d, 13)) return kCutShort;
  // A zero screen side counts as 1 here, since DecodeGif then takes that side from the frame
  // instead.
  if (std::string why =
          CheckSize(std::max<uint32_t>(Le16(d + 6), 1), std::max<uint32_t>(Le16(d + 8), 1));
      !why.empty())
    return why;
  auto skip = [&](long n) {
    return std::fseek(f, n, SEEK_CUR) == 0;  // past the end shows as EOF on the next read
  };
  // Data comes as a chain of a length byte and that many bytes, ended by a zero length. False
  // means the file ran out before that zero.
  auto subBlocks = [&]() {
    for (;;) {
      int len = std::fgetc(f);
      if (len == EOF) return false;
      if (len == 0) return true;
      if (!skip(len)) return false;
    }
  };
  // A colour table has 2^(n+1) entries of 3 bytes, n being the low three bits: n = 7 skips 3 << 8
  // = 768 bytes.
  if ((d[10] & 0x80) && !skip(3L << ((d[10] & 7) + 1))) return kCutShort;
  bool frame = false;
  for (;;) {
    int b = std::fgetc(f);
    if (b == 0x3B) return frame ? "" : "the GIF holds no picture";
    if (b == 0x21) {
      if (std::fgetc(f) == EOF || !subBlocks()) return kCutShort;
    } else if (b == 0x2C) {
      uint8_t id[9];
      if (std::fread(id, 1, 9, f) != 9) return kCutShort;
      if (std::string why = CheckSize(Le16(id + 4), Le16(id + 6)); !why.empty()) return why;
      if ((id[8] & 0x80) && !skip(3L << ((id[8] & 7) + 1))) return kCutShort;
      // The single byte before the sub-blocks is the LZW minimum code size.
      if (std::fgetc(f) == EOF || !subBlocks()) return kCutShort;
      frame = true;
    } else if (b == EOF) {
      return kCutShort;
    } else {
      return std::string(kCutShort) + " (unknown GIF block)";
    }
  }
}

// A short count is how giflib learns that the data ran out; GifError then turns its code into
// kCutShort.
int ReadGif(GifFileType* gif, GifByteType* into, int n) {
  return static_cast<int>(
      std::fread(into, 1, static_cast<size_t>(n), static_cast<FILE*>(gif->UserData)));
}

// Closes the giflib handle on every return path; the FILE itself stays open for the caller.
struct GifCloser {
  GifFileType* Gif;
  ~GifCloser() {
    int error = 0;
    if (Gif != nullptr) DGifCloseFile(Gif, &error);
  }
};

std::string GifError(int code) {
  if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON) return kCutShort;
  const char* text = GifErrorString(code);
  return std::string("cannot decode the GIF: ") + (text != nullptr ? text : "unknown error");
}

}  // namespace

std::string DecodeGif(FILE* f, RowTarget& target) {
  if (std::string why = WalkGif(f); !why.empty()) return why;
  if (!SeekPhotoFile(f, 0)) return kCutShort;
  int error = 0;
  GifFileType* gif = DGifOpen(f, ReadGif, &error);
  if (gif == nullptr) return GifError(error);
  GifCloser closer{gif};
  // -1 matches no pixel index, so nothing is transparent until a graphics control block says so.
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return GifError(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) return "the GIF holds no picture";
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return GifError(gif->Error);
      // block[0] is the length, so the flags are at 1 and the transparent index at 4. A later
      // control block before the image replaces an earlier one, even to clear it.
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
        transparent = (block[1] & 1) ? block[4] : -1;
      // The extension must be drained to its end, or the next record would be read from the middle
      // of it.
      while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return GifError(gif->Error);
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return GifError(gif->Error);
    break;
  }
  // The library's own numbers, checked again before the frame's memory is taken.
  const GifImageDesc& image = gif->Image;
  int frameW = image.Width, frameH = image.Height;
  // With no screen width, the screen reaches just to the frame's right edge: Left 10 and width 100
  // give 110.
  int screenW = gif->SWidth > 0 ? gif->SWidth : image.Left + frameW;
  int screenH = gif->SHeight > 0 ? gif->SHeight : image.Top + frameH;
  if (std::string why = CheckSize(frameW, frameH); !why.empty()) return why;
  if (std::string why = CheckSize(screenW, screenH); !why.empty()) return why;
  std::vector<GifPixelType> frame(static_cast<size_t>(frameW) * frameH);
  if (image.Interlace) {
    // Lines arrive in pass order and are stored at their display row. For 10 rows: 0, 8, then 4,
    // then 2, 6, then 1, 3, 5, 7, 9.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < frameH; y += step[pass])
        if (DGifGetLine(gif, &frame[static_cast<size_t>(y) * frameW], frameW) == GIF_ERROR)
          return GifError(gif->Error);
  } else {
    for (int y = 0; y < frameH; ++y)
      if (DGifGetLine(gif, &frame[static_cast<size_t>(y) * frameW], frameW) == GIF_ERROR)
        return GifError(gif->Error);
  }
  // The frame's own colour table wins over the global one; with neither, every pixel stays black.
  const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
  std::vector<uint8_t> rgb(static_cast<size_t>(screenW) * 3);
  target.Start(screenW, screenH);
  for (int y = target.FirstRow(); y <= target.LastRow(); ++y) {
    // The row buffer is reused, so the previous row's colours must be cleared first.
    std::fill(rgb.begin(), rgb.end(), 0);
    int fy = y - image.Top;
    if (fy >= 0 && fy < frameH) {
      // The frame is clipped to the screen: Left 90 and width 20 on a screen 100 wide draw fx 0 to
      // 9.
      for (int fx = std::max(0, -image.Left); fx < frameW && image.Left + fx < screenW; ++fx) {
        int index = frame[static_cast<size_t>(fy) * frameW + fx];
        if (index == transparent || map == nullptr || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        uint8_t* out = &rgb[static_cast<size_t>(image.Left + fx) * 3];
        out[0] = c.Red;
        out[1] = c.Green;
        out[2] = c.Blue;
      }
    }
    target.Row(y, rgb.data());
  }
  return {};
}
