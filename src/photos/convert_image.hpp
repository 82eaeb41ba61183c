// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Everyday images to 640 x 350, 16-colour EGA pictures: resampling in linear light, dithering,
// palette choice and the PCX/SCR file bytes. No SDL here; the loader lives in load_image.hpp.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int ConvertMaxSide = 20000;  // larger inputs are refused before they are decoded

// 8-bit sRGB, 3 bytes a pixel, row by row.
struct RgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;
};

enum class ConvertFormat { Pcx, Scr };
enum class ConvertFitMode { Fill, Fit };  // crop the centre, or letterbox in black
enum class ConvertDither { Diffusion, Ordered, None };

struct ConvertOptions {
  ConvertFormat Format = ConvertFormat::Pcx;
  ConvertFitMode Fit = ConvertFitMode::Fill;
  ConvertDither Dither = ConvertDither::Diffusion;
};

// The picture as the converter builds it: 640 x 350 colour indices and the 16 palette values.
struct EgaImage {
  std::vector<uint8_t> Indices;  // 640 x 350
  uint8_t Palette[16] = {};
};

// Linear-light RGB, 3 floats a pixel, 640 x 350, as the game will show the picture. A 640 x 350
// input is taken as already EGA-shaped and only linearised.
std::vector<float> ResampleToEga(const RgbImage& source, ConvertFitMode fit);

// Colour indices for a linear-light 640 x 350 picture in the given palette.
void DitherToPalette(const float* linear, const uint8_t palette[16], ConvertDither dither,
                     uint8_t* indices);

// The 16 of the 64 EGA colours that show this picture best once dithered, judged on a reduced
// copy by the measure below; never worse there than the standard palette. Always holds two
// colours at 7:1 contrast or more, unless the picture is made of 16 EGA colours exactly. The
// order suits the game's fixed colour numbers: 0 darkest, 15 brightest, 14 (the cursor frame)
// least like the picture, 8 (the pointer's outline) the most against 14.
void ChoosePalette(const float* linear, ConvertDither dither, uint8_t palette[16]);

// Squared error of indices shown in palette against the picture, both blurred in linear light
// (a Gaussian, a model of viewing distance) and weighed by the slope of the sRGB curve, so an
// error counts as much as it shows: the measure ChoosePalette minimises.
double DitheredError(const float* linear, const uint8_t palette[16], const uint8_t* indices);

// The whole conversion, and the file bytes of either format.
EgaImage ConvertToEga(const RgbImage& source, const ConvertOptions& options);
// The same from the resampled picture (640 x 350 x 3 linear-light floats).
EgaImage ConvertLinearToEga(const std::vector<float>& linear, const ConvertOptions& options);
std::vector<uint8_t> EncodeEgaImage(const EgaImage& image, ConvertFormat format);

// "holiday photo.jpg" -> "HOLIDAY_.PCX": the stem upper-cased and cut to 8 characters, with
// anything a DOS name cannot hold made '_'.
std::string DefaultOutputName(const std::string& inputPath, ConvertFormat format);

// sRGB <-> linear light for one channel value.
float SrgbToLinear(uint8_t value);
float LinearToSrgb(float linear);  // 0-255, unrounded
