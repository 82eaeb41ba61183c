// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The page's program: the game on the page's canvas, and the page's ways of adding pictures to
// the game's folder (files copied in, photos converted by the converter's own core). Files are
// written on the program's own stack: an atomic write waits for the folder's store to take it.
#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "convert_image.hpp"
#include "frame/frame.hpp"
#include "hosts/web/tab_record.hpp"
#include "hosts/web/web_host.hpp"
#include "menus/mainmenu.hpp"
#include "platform/files.hpp"
#include "platform/program.hpp"
#include "puzzle/board.hpp"

EM_JS(void, WebJobDone, (int id, const char* reply),
      { Module.mirakoJobDone(id, UTF8ToString(reply)); });

namespace {
RgbImage g_photo;              // the photo being handed over, row strip by row strip
std::vector<uint8_t> g_strip;  // RGBA bytes of one strip, written by the page

// Writes bytes into the game's folder, whole or not at all, under the converter's name for the
// file made free: a taken name gets a number at its end. The name, or "!" and the reason.
std::string Store(const std::string& original, ConvertFormat format,
                  const std::vector<uint8_t>& bytes) {
  std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  FreeNameWrite put =
      WriteUnderFreeName(DefaultOutputName(original, format), contents,
                         [](const std::string& n) { return !ResolveDosName(n).empty(); });
  if (put.Result == NewFile::Exists) return "!inget ledigt namn för " + original;
  if (put.Result == NewFile::Failed) return "!" + put.Name + ": filen kunde inte skrivas";
  return put.Name;
}
}  // namespace

extern "C" {
// A photo of w x h pixels follows in strips; false when its size is refused.
EMSCRIPTEN_KEEPALIVE int WebPhotoBegin(int w, int h) {
  g_photo = {};
  if (w <= 0 || h <= 0 || w > ConvertMaxSide || h > ConvertMaxSide) return 0;
  g_photo.Width = w;
  g_photo.Height = h;
  g_photo.Pixels.assign(static_cast<size_t>(w) * h * 3, 0);
  return 1;
}

// What the page's zoom follows (finger.js): 1 while the board is in play with no menu, message
// or panel over it, then the cursor's cell: x, y, width and height in page pixels.
EMSCRIPTEN_KEEPALIVE const int32_t* WebPlayView() {
  static int32_t view[5];
  bool play = Game.PuzzleReady && !MainMenuRunning && Game.CellWidth > 0 && Game.CellHeight > 0;
  view[0] = play ? 1 : 0;
  view[1] = Game.CursorCol * Game.CellWidth;
  view[2] = Game.CursorRow * Game.CellHeight;
  view[3] = Game.CellWidth;
  view[4] = Game.CellHeight;
  return view;
}

// The buffer the page writes one strip of RGBA rows into.
EMSCRIPTEN_KEEPALIVE uint8_t* WebPhotoStrip(int rows) {
  if (rows <= 0 || g_photo.Width <= 0 || rows > g_photo.Height) return nullptr;
  g_strip.resize(static_cast<size_t>(g_photo.Width) * rows * 4);
  return g_strip.data();
}

// The strip holds rows y0 to y0 + rows - 1. Transparent parts show black, as in the tool.
EMSCRIPTEN_KEEPALIVE void WebPhotoPut(int y0, int rows) {
  size_t w = static_cast<size_t>(g_photo.Width);
  if (y0 < 0 || rows <= 0 || y0 + rows > g_photo.Height || g_strip.size() < w * rows * 4) return;
  const uint8_t* src = g_strip.data();
  uint8_t* dst = &g_photo.Pixels[static_cast<size_t>(y0) * w * 3];
  for (size_t i = 0, n = w * rows; i < n; ++i, src += 4, dst += 3) {
    uint32_t a = src[3];
    if (a == 255) {  // most photos: no division per channel
      dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
      continue;
    }
    for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + 127) / 255);
  }
}
}

namespace {
// Converts the photo handed over in strips; the converter's file bytes, or empty.
std::vector<uint8_t> ConvertPhoto(ConvertFormat format, std::string& why) {
  if (g_photo.Width <= 0) {
    why = "ingen bild gavs";
    return {};
  }
  ConvertOptions options;
  options.Format = format;
  EgaImage ega = ConvertToEga(g_photo, options);
  g_photo = {};
  std::vector<uint8_t> bytes = EncodeEgaImage(ega, format);
  if (bytes.empty()) why = "bilden kunde inte kodas";
  return bytes;
}

// A job of the page: values id, kind (1 a photo, 0 a PCX or SCR file as it is; +2 an SCR; 4 a
// warm-up of the converter), the
// original name, and for a file its data and size. Name and data were allocated by the page.
}  // namespace

void WebRunJob(const int32_t* v) {
  int id = v[0];
  bool photo = v[1] & 1;
  ConvertFormat format = (v[1] & 2) ? ConvertFormat::Scr : ConvertFormat::Pcx;
  char* name = reinterpret_cast<char*>(static_cast<uintptr_t>(v[2]));
  uint8_t* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(v[3]));
  size_t size = v[4] > 0 ? static_cast<size_t>(v[4]) : 0;
  std::string original = name ? name : "picture", why;
  std::vector<uint8_t> bytes;
  if (v[1] & 4) {  // the warm-up: a small picture converted and thrown away
    std::free(name);
    RgbImage sample;  // not the photo being handed over, which may be waiting behind
    sample.Width = 960;
    sample.Height = 525;
    sample.Pixels.resize(static_cast<size_t>(sample.Width) * sample.Height * 3);
    for (size_t i = 0; i < sample.Pixels.size(); ++i) sample.Pixels[i] = uint8_t(i * 7 % 251);
    EncodeEgaImage(ConvertToEga(sample, ConvertOptions{}), ConvertFormat::Pcx);
    WebJobDone(id, "");
    return;
  }
  if (photo) {
    bytes = ConvertPhoto(format, why);
  } else if (data) {
    bytes.assign(data, data + size);
  } else {
    why = "ingen fil gavs";
  }
  std::free(name);
  std::free(data);
  std::string reply = why.empty() ? Store(original, format, bytes) : "!" + why;
  WebJobDone(id, reply.c_str());
}

EM_JS(void, WebEnded, (int code), { Module.mirakoHost.ended(code); });

int main() {
  int code = 0;
  WebHost web;
  SetHost(&web);
  try {
    if (TakeTabRecord()) RunRecordedGame();
    RunMirako();
  } catch (const ProgramHalt& h) {
    code = h.code;
  }
  SetHost(nullptr);
  WebEnded(code);
  return code;
}
