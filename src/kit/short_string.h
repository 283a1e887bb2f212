// The one string type of the programs: at most 255 code-page-437 bytes held in place, as the
// strings of a DOS text-mode program are. No heap, so it builds into the DOS program as well.
#pragma once

#include <stdint.h>

class ShortStr {
 public:
  static constexpr int kMaxLength = 255;

  ShortStr() : length_(0) {}
  // From a NUL-terminated literal in code page 437; anything past 255 bytes is cut.
  ShortStr(const char* text);  // NOLINT(google-explicit-constructor): literals stand for strings

  int Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  uint8_t operator[](int index) const { return bytes_[index]; }
  const uint8_t* Bytes() const { return bytes_; }

  // Appending past 255 bytes keeps the first 255.
  ShortStr& operator+=(const ShortStr& tail);
  ShortStr& operator+=(char character);
  // Keeps the first `length` bytes (no effect when the string is already shorter).
  void Truncate(int length);
  // Keeps `count` bytes from `first` on (0-based), clipped to the string.
  ShortStr Substring(int first, int count) const;

  bool operator==(const ShortStr& other) const;
  bool operator!=(const ShortStr& other) const { return !(*this == other); }

 private:
  uint8_t length_;
  uint8_t bytes_[kMaxLength];
};

ShortStr operator+(ShortStr head, const ShortStr& tail);
