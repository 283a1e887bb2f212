// PNG and JPEG pictures read through Debian's libpng and libjpeg-turbo, never whole: a few
// tens of thousands of pixels spread over the picture are all that its colours need, so a
// JPEG is decoded at an eighth of its size where it is large and a PNG's rows are sampled as
// they stream past. Bad input is refused before anything large is allocated: a file that is
// not a picture, one that ends early, one of no pixels, one over kMaxPixels.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/model/colors.h"

namespace picture {

using platform::Rgb8;

enum class Kind { kNone, kPng, kJpeg };

// What the first bytes of a file say it is: PNG's signature, or JPEG's start of image and
// the marker after it.
Kind KindOf(const uint8_t* bytes, size_t count);
// Whether the file at `path` begins as a picture does; false for one that cannot be read.
bool IsPictureFile(const char* path);

// Larger pictures are refused from their header: their size is the first thing read.
constexpr uint64_t kMaxPixels = 100000000;
// About as many pixels as a picture's sample holds.
constexpr int kSampleSide = 256;

struct Sample {
  int width = 0, height = 0;  // the picture's own size
  std::vector<Rgb8> pixels;   // spread evenly over it; fully transparent ones left out
};

// The sample of the picture at `path`, or false with the whole reason, to follow "PATH ":
// "is not a PNG or JPEG picture", "ends early: the PNG picture is truncated".
bool ReadPicture(const char* path, Sample* sample, std::string* problem);

}  // namespace picture
