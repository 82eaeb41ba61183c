// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The dispatch on a file's first bytes, the orientation applied for every format, and where the
// decoded rows go. The decoders themselves are decode_*.cpp.
#include "photos/load_image.hpp"

#include <cstdio>
#include <cstring>
#include <memory>

#include "photos/decode.hpp"
#include "photos/resample.hpp"
#include "platform/ega.hpp"

// Turns a picture file into pixels by pushing rows through a chain of targets. Decode opens the
// file, picks a decoder from its first bytes and gives it an OrientedTarget, which wraps either a
// WholeImage or an EgaTarget. An upright picture passes straight through to the inner target as it
// is decoded, while a turned one is held whole and handed on in Finish. The orientation must
// therefore be set before Start, and Start must come before the row range is asked for or rows are
// delivered. Failures travel back as a reason string, empty meaning success.
std::string CheckSize(int64_t w, int64_t h) {
  if (w <= 0 || h <= 0) return "the picture has no pixels";
  // Testing the sides before the product keeps the 64-bit multiplication from being reached with
  // huge values.
  if (w > ConvertMaxSide || h > ConvertMaxSide || w * h > ConvertMaxPixels)
    return "the picture is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
           std::to_string(ConvertMaxPixels / 1'000'000) + " megapixels and " +
           std::to_string(ConvertMaxSide) + " a side are taken";
  return {};
}

// Transparent parts show the letterbox black.
void RgbaToRgb(const uint8_t* rgba, int width, uint8_t* rgb) {
  for (int x = 0; x < width; ++x) {
    uint32_t a = rgba[x * 4 + 3];
    // Adding 127 before dividing rounds to nearest: a channel of 201 at alpha 128 gives 25855 /
    // 255 = 101, where plain truncation would give 100.
    for (int c = 0; c < 3; ++c)
      rgb[x * 3 + c] = static_cast<uint8_t>((rgba[x * 4 + c] * a + 127) / 255);
  }
}

void (*PhotoReadHook)() = nullptr;

namespace {

class WholeImage : public RowTarget {
 public:
  explicit WholeImage(RgbImage& image) : Image_(image) {}
  void Start(int width, int height) override {
    Image_.Width = width;
    Image_.Height = height;
    Image_.Pixels.assign(static_cast<size_t>(width) * height * 3, 0);
  }
  int FirstRow() const override { return 0; }
  int LastRow() const override { return Image_.Height - 1; }
  void Row(int y, const uint8_t* rgb) override {
    std::memcpy(&Image_.Pixels[static_cast<size_t>(y) * Image_.Width * 3], rgb,
                static_cast<size_t>(Image_.Width) * 3);
  }

 private:
  RgbImage& Image_;
};

// The resampler does not exist until Start, because it needs the final size. The row range, Row
// and Finish all dereference it, but ScaleEighths may be asked earlier.
class EgaTarget : public RowTarget {
 public:
  explicit EgaTarget(ConvertFitMode fit) : Fit_(fit) {}
  // Decoding at a reduced scale costs nothing visible while the decoded picture keeps at least
  // twice the screen's pixels each way across the part shown.
  int ScaleEighths(int width, int height) const override {
    double rw = width, rh = height;
    bool wide = rw / rh > 4.0 / 3.0;
    // Finds the 4:3 region to be shown. Filling, a 6000 x 4000 picture is cropped to 5333 x 4000;
    // fitting, the region is 6000 x 4500, taller than the picture because the bars count.
    if (wide != (Fit_ == ConvertFitMode::Fit))
      rw = rh * 4.0 / 3.0;
    else
      rh = rw * 3.0 / 4.0;
    // The smallest sufficient scale wins. For 5333 x 4000, one eighth gives a width of 667, short
    // of 1280, but two eighths give 1333 x 1000, enough for 1280 x 700, so 2 is returned.
    for (int n = 1; n < 8; ++n)
      if (rw * n / 8 >= 2.0 * EgaWidth && rh * n / 8 >= 2.0 * EgaHeight) return n;
    return 8;
  }
  void Start(int width, int height) override {
    Resampler_ = std::make_unique<EgaResampler>(width, height, Fit_);
  }
  int FirstRow() const override { return Resampler_->FirstRow(); }
  int LastRow() const override { return Resampler_->LastRow(); }
  void Row(int y, const uint8_t* rgb) override { Resampler_->AddRow(y, rgb); }
  std::vector<float> Finish() { return Resampler_->Finish(); }

 private:
  ConvertFitMode Fit_;
  std::unique_ptr<EgaResampler> Resampler_;
};

// The orientation applied before any cropping or fitting: rows kept whole, then handed on as the
// picture is seen.
class OrientedTarget : public RowTarget {
 public:
  explicit OrientedTarget(RowTarget& inner) : Inner_(inner) {}
  void SetOrientation(int orientation) override {
    Orientation_ = orientation >= 1 && orientation <= 8 ? orientation : 1;
  }
  // The inner target reasons in the picture as seen, so a quarter turn exchanges the sides. The
  // answer applies equally to both sides and needs no turning back.
  int ScaleEighths(int width, int height) const override {
    return Swapped() ? Inner_.ScaleEighths(height, width) : Inner_.ScaleEighths(width, height);
  }
  void Start(int width, int height) override {
    Width_ = width;
    Height_ = height;
    // A turned picture's first shown row may need pixels from the last stored one, so the inner
    // target is not started until Finish.
    if (Orientation_ == 1)
      Inner_.Start(width, height);
    else
      Frame_.assign(static_cast<size_t>(width) * height * 3, 0);
  }
  // When turning, all stored rows are wanted: the inner range counts shown rows, and the inner
  // target has not been started yet.
  int FirstRow() const override { return Orientation_ == 1 ? Inner_.FirstRow() : 0; }
  int LastRow() const override { return Orientation_ == 1 ? Inner_.LastRow() : Height_ - 1; }
  void Row(int y, const uint8_t* rgb) override {
    if (Orientation_ == 1)
      Inner_.Row(y, rgb);
    else
      std::memcpy(&Frame_[static_cast<size_t>(y) * Width_ * 3], rgb,
                  static_cast<size_t>(Width_) * 3);
  }
  // Once every row is in: the picture as seen, to the inner target.
  void Finish() {
    if (Orientation_ == 1) return;
    const int w = Width_, h = Height_;
    const int shownW = Swapped() ? h : w, shownH = Swapped() ? w : h;
    Inner_.Start(shownW, shownH);
    std::vector<uint8_t> row(static_cast<size_t>(shownW) * 3);
    for (int y = Inner_.FirstRow(); y <= Inner_.LastRow(); ++y) {
      for (int x = 0; x < shownW; ++x) {
        int sx = x, sy = y;  // the stored pixel seen at (x, y)
        // Works backwards from the shown pixel to the stored one. With orientation 6, a stored 4 x
        // 3 frame is shown as 3 x 4: shown (0, 0) reads stored (0, 2), the bottom left, and shown
        // (2, 0) reads stored (0, 0), a clockwise quarter turn.
        switch (Orientation_) {
          case 2:
            sx = w - 1 - x;
            break;
          case 3:
            sx = w - 1 - x, sy = h - 1 - y;
            break;
          case 4:
            sy = h - 1 - y;
            break;
          case 5:
            sx = y, sy = x;
            break;
          case 6:
            sx = y, sy = h - 1 - x;
            break;
          case 7:
            sx = w - 1 - y, sy = h - 1 - x;
            break;
          case 8:
            sx = w - 1 - y, sy = x;
            break;
        }
        std::memcpy(&row[static_cast<size_t>(x) * 3],
                    &Frame_[(static_cast<size_t>(sy) * w + sx) * 3], 3);
      }
      Inner_.Row(y, row.data());
    }
    Frame_ = {};
  }

 private:
  // Orientations 5 to 8 exchange rows and columns, so width and height trade places.
  bool Swapped() const { return Orientation_ >= 5; }
  RowTarget& Inner_;
  int Orientation_ = 1;
  int Width_ = 0, Height_ = 0;
  std::vector<uint8_t> Frame_;
};

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

std::string Decode(const std::string& path, RowTarget& inner) {
  int64_t size = 0;
  std::string why;
  std::unique_ptr<FILE, FileCloser> file(OpenPhotoFile(path, size, why));
  if (!file) return why;
  FILE* f = file.get();
  uint8_t d[16] = {};
  size_t n = std::fread(d, 1, sizeof d, f);
  // Checked before the count, so that a failed read is not reported as an empty file.
  if (std::ferror(f)) return "cannot read the file";
  if (n == 0) return "the file is empty";
  if (!SeekPhotoFile(f, 0)) return "cannot read the file";
  // The decoder for the format the file's first bytes name, never one guessed otherwise.
  OrientedTarget target(inner);
  // The length tests keep a very short file from matching on the zeros that fill the rest of the
  // buffer.
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
    why = DecodeJpeg(f, target);
  else if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0)
    why = DecodePng(f, target);
  else if (n >= 2 && d[0] == 'B' && d[1] == 'M')
    why = DecodeBmp(f, target);
  else if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0))
    why = DecodeGif(f, target);
  else if (n >= 8 && (std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0))
    why = DecodeTiff(f, size, target);
  else if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0)
    why = DecodeWebp(f, size, target);
  else
    return kNotAPicture;
  // Skipped on failure, when the frame may be incomplete or never started.
  if (why.empty()) target.Finish();
  return why;
}

}  // namespace

std::string LoadImageFile(const std::string& path, RgbImage& image) {
  WholeImage target(image);
  std::string why = Decode(path, target);
  // A decoder may fail after some rows have been stored, so the partial picture is dropped.
  if (!why.empty()) image = RgbImage{};
  return why;
}

std::string LoadImageForEga(const std::string& path, ConvertFitMode fit,
                            std::vector<float>& linear) {
  EgaTarget target(fit);
  std::string why = Decode(path, target);
  // On failure linear keeps what it held, and Finish is not called on a resampler that may not
  // exist.
  if (why.empty()) linear = target.Finish();
  return why;
}
