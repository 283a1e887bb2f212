// The palette file's bytes (.PAL): 48 bytes, red, green and blue of entries 0..15 in turn.
// Each byte holds (component + entry index + that component's constant), so that no stored
// byte is the plain component; the DAC register numbers are not part of it.
#pragma once

#include <stdint.h>

#include "core/palette.h"

constexpr int kPaletteFileBytes = 48;
// Red, green, blue. 63 + 15 + each stays within a byte, so every palette decodes exactly.
constexpr uint8_t kPaletteFileConstant[3] = {0x2D, 0x5A, 0x87};

void EncodePaletteFile(const Pal_table& table, uint8_t bytes[kPaletteFileBytes]);

enum class PaletteFileVerdict { kDecoded, kTooShort, kOutOfRange };
// The first 48 of `count` bytes into the colours of `table`, its DAC register numbers kept.
// A file shorter than 48 bytes, or one with a colour outside 0..63, leaves `table` untouched.
PaletteFileVerdict DecodePaletteFile(const uint8_t* bytes, int32_t count, Pal_table& table);
