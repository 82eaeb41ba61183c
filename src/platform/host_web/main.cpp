// The page's program: the game on the page's canvas, and the page's ways of adding pictures to
// the game's folder (files copied in, photos converted by the converter's own core).
#include <emscripten.h>

#include <string>
#include <vector>

#include "convert_image.hpp"
#include "frame/frame.hpp"
#include "platform/files.hpp"
#include "platform/host_web/web_host.hpp"
#include "platform/program.hpp"

namespace {
RgbImage g_photo;              // the photo being handed over, row strip by row strip
std::vector<uint8_t> g_strip;  // RGBA bytes of one strip, written by the page
std::string g_reply;

// The converter's name for the file, made free: a taken name gets a number at its end.
std::string FreeName(const std::string& original, ConvertFormat format) {
  std::string name = DefaultOutputName(original, format);
  size_t dot = name.rfind('.');
  std::string stem = name.substr(0, dot), ext = name.substr(dot);
  for (int n = 2; !ResolveDosName(name).empty(); ++n) {
    if (n > 99) return {};
    std::string digits = std::to_string(n);
    name = stem.substr(0, 8 - digits.size()) + digits + ext;
  }
  return name;
}

const char* Reply(const std::string& s) {
  g_reply = s;
  return g_reply.c_str();
}

const char* Store(const std::string& original, ConvertFormat format,
                  const std::vector<uint8_t>& bytes) {
  std::string name = FreeName(original, format);
  if (name.empty()) return Reply("!no free name for " + original);
  if (!WriteFileAtomic(name,
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    return Reply("!" + name + ": cannot write the file");
  return Reply(name);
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
    for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + 127) / 255);
  }
}

// Converts the photo and writes it to the game's folder: the file's name, or "!" and the reason.
EMSCRIPTEN_KEEPALIVE const char* WebPhotoFinish(const char* original, int scr) {
  if (g_photo.Width <= 0) return Reply("!no picture was given");
  ConvertOptions options;
  options.Format = scr ? ConvertFormat::Scr : ConvertFormat::Pcx;
  EgaImage ega = ConvertToEga(g_photo, options);
  g_photo = {};
  std::vector<uint8_t> bytes = EncodeEgaImage(ega, options.Format);
  if (bytes.empty()) return Reply("!the picture could not be encoded");
  return Store(original, options.Format, bytes);
}

// A PCX or SCR file copied in as it is (the page has put its bytes in data).
EMSCRIPTEN_KEEPALIVE const char* WebAddFile(const char* original, const uint8_t* data, int size,
                                            int scr) {
  if (!data || size < 0) return Reply("!no file was given");
  std::vector<uint8_t> bytes(data, data + size);
  return Store(original, scr ? ConvertFormat::Scr : ConvertFormat::Pcx, bytes);
}
}

EM_JS(void, WebEnded, (int code), { Module.mirakoHost.ended(code); });

int main() {
  int code = 0;
  WebHost web;
  SetHost(&web);
  try {
    RunMirako();
  } catch (const ProgramHalt& h) {
    code = h.code;
  }
  SetHost(nullptr);
  WebEnded(code);
  return code;
}
