// Pictures the tests make for themselves, written with libpng and libjpeg as any program
// would write them: gradients, a flat colour, a picture of only blues, a noisy photo-like
// picture from a seed; and the damaged and hostile files a reader must refuse.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace picture_test {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height pixels, three bytes each
  void Set(int x, int y, int r, int g, int b);
};

// Every hue across, dark to light down.
Image Rainbow(int width, int height);
// From black to one colour, left to right.
Image Gradient(int width, int height, int r, int g, int b);
Image Flat(int width, int height, int r, int g, int b);
// Navy to sky blue, with no other hue.
Image OnlyBlues(int width, int height);
// Soft blobs of many colours over a sky, ground and noise, as a photo has them; the same
// seed gives the same picture.
Image Photo(int width, int height, uint32_t seed);

struct PngOptions {
  bool interlaced = false;
  bool gray = false;     // one channel: the green of each pixel
  bool alpha = false;    // RGBA, the left half fully transparent
  bool palette = false;  // indexed: the image must have at most 256 colours
  bool sixteen_bits = false;
};
std::string PngBytes(const Image& image, const PngOptions& options = PngOptions());
std::string JpegBytes(const Image& image, int quality = 90, bool gray = false);

// A PNG of only its signature, a header of that size (with a right CRC) and its end, no data.
std::string PngHeaderOnly(uint32_t width, uint32_t height);
// A JPEG whose frame header claims that size.
std::string JpegClaiming(uint16_t width, uint16_t height);

void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace picture_test
