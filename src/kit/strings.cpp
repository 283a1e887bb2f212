#include "kit/strings.h"

ShortStr HexByte(uint8_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  ShortStr text;
  text += kDigits[value >> 4];
  text += kDigits[value & 15];
  return text;
}

ShortStr LongToStr(int32_t value) {
  // Digits are produced backwards; an unsigned magnitude keeps the most negative value exact.
  char digits[11];
  int count = 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  ShortStr text;
  if (value < 0) text += '-';
  while (count > 0) text += digits[--count];
  return text;
}

ShortStr RepeatChar(char character, int count) {
  ShortStr text;
  for (int i = 0; i < count && i < ShortStr::kMaxLength; ++i) text += character;
  return text;
}

ShortStr PadRight(const ShortStr& text, int width) {
  ShortStr padded = text;
  while (padded.Length() < width && padded.Length() < ShortStr::kMaxLength) padded += ' ';
  return padded;
}

ShortStr PadLeftWith(const ShortStr& text, int width, char fill) {
  if (text.Length() >= width) return text;
  return RepeatChar(fill, width - text.Length()) + text;
}

ShortStr TrimRight(const ShortStr& text) {
  int length = text.Length();
  while (length > 0 && text[length - 1] == ' ') --length;
  return text.Substring(0, length);
}

ShortStr Trim(const ShortStr& text) {
  int first = 0;
  int end = text.Length();
  while (first < end && text[first] <= 0x20) ++first;
  while (end > first && text[end - 1] <= 0x20) --end;
  return text.Substring(first, end - first);
}
