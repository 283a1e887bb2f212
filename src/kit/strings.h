// The kit's string operations.
#pragma once

#include <stdint.h>

#include "kit/short_string.h"

// The capital of a letter a..z; every other byte as it is.
inline uint8_t UpCase(uint8_t character) {
  return character >= 'a' && character <= 'z' ? static_cast<uint8_t>(character - ('a' - 'A'))
                                              : character;
}

// Two upper-case hexadecimal digits.
ShortStr HexByte(uint8_t value);
// Decimal, with a leading '-' for negative values.
ShortStr LongToStr(int32_t value);
ShortStr RepeatChar(char character, int count);
// Blanks added on the right up to `width`; a longer text is returned as it is.
ShortStr PadRight(const ShortStr& text, int width);
// `fill` added on the left up to `width`; a longer text is returned as it is.
ShortStr PadLeftWith(const ShortStr& text, int width, char fill);
// Trailing blanks removed.
ShortStr TrimRight(const ShortStr& text);
// Blanks and control codes (every byte up to 20h) removed at both ends.
ShortStr Trim(const ShortStr& text);
