#include "kit/short_string.h"

ShortStr::ShortStr(const char* text) : length_(0) {
  while (length_ < kMaxLength && text[length_] != '\0') {
    bytes_[length_] = static_cast<uint8_t>(text[length_]);
    ++length_;
  }
}

ShortStr& ShortStr::operator+=(const ShortStr& tail) {
  for (int i = 0; i < tail.length_ && length_ < kMaxLength; ++i) bytes_[length_++] = tail.bytes_[i];
  return *this;
}

ShortStr& ShortStr::operator+=(char character) {
  if (length_ < kMaxLength) bytes_[length_++] = static_cast<uint8_t>(character);
  return *this;
}

void ShortStr::Truncate(int length) {
  if (length < 0) length = 0;
  if (length < length_) length_ = static_cast<uint8_t>(length);
}

ShortStr ShortStr::Substring(int first, int count) const {
  ShortStr part;
  if (first < 0) first = 0;
  for (int i = first; i < length_ && part.length_ < count; ++i) part.bytes_[part.length_++] = bytes_[i];
  return part;
}

bool ShortStr::operator==(const ShortStr& other) const {
  if (length_ != other.length_) return false;
  for (int i = 0; i < length_; ++i) {
    if (bytes_[i] != other.bytes_[i]) return false;
  }
  return true;
}

ShortStr operator+(ShortStr head, const ShortStr& tail) {
  head += tail;
  return head;
}
