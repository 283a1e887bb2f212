// What the PNG and JPEG readers share: the even spread of the rows and columns sampled, and
// where the samples go. Each reader takes an open file and its header already checked by
// ReadPicture.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "picture/picture_file.h"

namespace picture {

// The `count` positions of `size` at the middles of `count` equal parts: 0..size-1, rising.
class Spread {
 public:
  Spread(uint64_t size, uint64_t count) : size_(size), count_(count) {}
  uint64_t count() const { return count_; }
  uint64_t At(uint64_t index) const { return (2 * index + 1) * size_ / (2 * count_); }

 private:
  uint64_t size_, count_;
};

// The samples taken, and the transparent ones apart, used only where there are no others.
struct Taken {
  int width = 0, height = 0;  // the picture's own size
  std::vector<Rgb8> opaque, transparent;
  // The pixels of one row at the spread's columns; `channels` 3 (RGB) or 4 (RGBA).
  void TakeRow(const uint8_t* row, int channels, const Spread& columns) {
    for (uint64_t i = 0; i < columns.count(); ++i) {
      const uint8_t* pixel = row + columns.At(i) * channels;
      Rgb8 color{pixel[0], pixel[1], pixel[2]};
      (channels == 4 && pixel[3] < 128 ? transparent : opaque).push_back(color);
    }
  }
};

// Each reads the whole picture through its library, sampling; false with the reason, to
// follow "PATH ".
bool ReadPng(FILE* file, Taken* taken, std::string* problem);
bool ReadJpeg(FILE* file, Taken* taken, std::string* problem);

// The reason a picture of `width` x `height` is refused, or "" where it is read.
std::string SizeProblem(const char* kind, uint64_t width, uint64_t height);

}  // namespace picture
