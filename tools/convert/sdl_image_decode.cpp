// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// BMP, GIF, TIFF and WebP through SDL2_image, once their real frame headers have been read.
#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <type_traits>
#include <vector>

#include "photos/decode.hpp"

namespace {

// SDL2_image and SDL2 bring some sixty libraries with them; they are loaded only when a file
// needs them, so the common JPEG and PNG conversions start without them.
struct SdlImageLibrary {
  int (*Init)(int) = nullptr;
  SDL_Surface* (*LoadBmp)(SDL_RWops*) = nullptr;
  SDL_Surface* (*LoadGif)(SDL_RWops*) = nullptr;
  SDL_Surface* (*LoadTif)(SDL_RWops*) = nullptr;
  SDL_Surface* (*LoadWebp)(SDL_RWops*) = nullptr;
  SDL_RWops* (*RWFromFP)(FILE*, SDL_bool) = nullptr;
  int (*RWclose)(SDL_RWops*) = nullptr;
  void (*FreeSurface)(SDL_Surface*) = nullptr;
  SDL_Surface* (*ConvertSurfaceFormat)(SDL_Surface*, Uint32, Uint32) = nullptr;
  int (*ConvertPixels)(int, int, Uint32, const void*, int, Uint32, void*, int) = nullptr;
  int (*GetColorKey)(SDL_Surface*, Uint32*) = nullptr;
  int (*LockSurface)(SDL_Surface*) = nullptr;
  void (*UnlockSurface)(SDL_Surface*) = nullptr;
  const char* (*GetError)() = nullptr;
  bool Loaded = false;

  SdlImageLibrary() {
    void* lib = dlopen(MIRAKO_SDL_IMAGE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return;
    // The library's own dependencies (SDL2 itself) are searched through its handle too.
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      return fn != nullptr;
    };
    Loaded = get(Init, "IMG_Init") && get(LoadBmp, "IMG_LoadBMP_RW") &&
             get(LoadGif, "IMG_LoadGIF_RW") && get(LoadTif, "IMG_LoadTIF_RW") &&
             get(LoadWebp, "IMG_LoadWEBP_RW") && get(RWFromFP, "SDL_RWFromFP") &&
             get(RWclose, "SDL_RWclose") && get(FreeSurface, "SDL_FreeSurface") &&
             get(ConvertSurfaceFormat, "SDL_ConvertSurfaceFormat") &&
             get(ConvertPixels, "SDL_ConvertPixels") && get(GetColorKey, "SDL_GetColorKey") &&
             get(LockSurface, "SDL_LockSurface") && get(UnlockSurface, "SDL_UnlockSurface") &&
             get(GetError, "SDL_GetError");
    if (Loaded) Init(IMG_INIT_TIF | IMG_INIT_WEBP);
  }
};

}  // namespace

// SDL2_image decodes the frame whole; it is handed on a row at a time.
std::string DecodeWithSdl(FILE* f, SdlFormat type, RowTarget& target) {
  static const SdlImageLibrary sdl;
  if (!sdl.Loaded)
    return std::string("BMP, GIF, TIFF and WebP need SDL2_image (") + MIRAKO_SDL_IMAGE_LIBRARY +
           "), which could not be loaded";
  std::rewind(f);
  SDL_RWops* rw = sdl.RWFromFP(f, SDL_FALSE);
  if (rw == nullptr) return std::string("cannot read the file: ") + sdl.GetError();
  // The codec libraries print their own warnings on stderr; the tool reports in one line of its
  // own, so they are silenced while decoding.
  std::fflush(stderr);
  int savedErr = dup(2);
  int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (savedErr >= 0 && devNull >= 0) dup2(devNull, 2);
  // The decoder for the format checked, never one guessed from the contents.
  SDL_Surface* loaded = type == SdlFormat::Bmp    ? sdl.LoadBmp(rw)
                        : type == SdlFormat::Gif  ? sdl.LoadGif(rw)
                        : type == SdlFormat::Tiff ? sdl.LoadTif(rw)
                                                  : sdl.LoadWebp(rw);
  sdl.RWclose(rw);
  if (savedErr >= 0 && devNull >= 0) dup2(savedErr, 2);
  if (savedErr >= 0) close(savedErr);
  if (devNull >= 0) close(devNull);
  if (loaded == nullptr) {
    std::string why = sdl.GetError();
    return std::string(kNotAPicture) + (why.empty() ? "" : ": " + why);
  }
  std::string why = CheckSize(loaded->w, loaded->h);  // the decoder's own word, once more
  SDL_Surface* surface = loaded;
  Uint32 format = loaded->format->format;
  bool direct = format == SDL_PIXELFORMAT_RGB24 || format == SDL_PIXELFORMAT_INDEX8;
  if (why.empty() && !direct && SDL_ISPIXELFORMAT_INDEXED(format)) {
    surface = sdl.ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    if (surface == nullptr) why = std::string("cannot convert the picture: ") + sdl.GetError();
    format = SDL_PIXELFORMAT_RGBA32;
  }
  if (why.empty()) {
    int w = surface->w, h = surface->h;
    target.Start(w, h);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * 4), rgb(static_cast<size_t>(w) * 3);
    Uint32 key = 0;
    bool keyed = format == SDL_PIXELFORMAT_INDEX8 && sdl.GetColorKey(surface, &key) == 0;
    const SDL_Palette* palette = surface->format->palette;
    if (SDL_MUSTLOCK(surface)) sdl.LockSurface(surface);
    for (int y = target.FirstRow(); y <= target.LastRow() && why.empty(); ++y) {
      const uint8_t* src =
          static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
      const uint8_t* row = src;
      if (format == SDL_PIXELFORMAT_INDEX8) {
        for (int x = 0; x < w; ++x) {
          SDL_Color c = {0, 0, 0, 255};
          if (palette != nullptr && src[x] < palette->ncolors) c = palette->colors[src[x]];
          if (keyed && src[x] == key) c = {0, 0, 0, 0};
          rgba[static_cast<size_t>(x) * 4] = c.r;
          rgba[static_cast<size_t>(x) * 4 + 1] = c.g;
          rgba[static_cast<size_t>(x) * 4 + 2] = c.b;
          rgba[static_cast<size_t>(x) * 4 + 3] = c.a;
        }
        RgbaToRgb(rgba.data(), w, rgb.data());
        row = rgb.data();
      } else if (format != SDL_PIXELFORMAT_RGB24) {
        if (sdl.ConvertPixels(w, 1, format, src, surface->pitch, SDL_PIXELFORMAT_RGBA32,
                              rgba.data(), w * 4) != 0) {
          why = std::string("cannot convert the picture: ") + sdl.GetError();
          break;
        }
        RgbaToRgb(rgba.data(), w, rgb.data());
        row = rgb.data();
      }
      target.Row(y, row);
    }
    if (SDL_MUSTLOCK(surface)) sdl.UnlockSurface(surface);
  }
  if (surface != loaded && surface != nullptr) sdl.FreeSurface(surface);
  sdl.FreeSurface(loaded);
  return why;
}
