#include "files/palette_format.h"

void EncodePaletteFile(const Pal_table& table, uint8_t bytes[kPaletteFileBytes]) {
  for (int i = 0; i < 16; ++i) {
    for (int component = 0; component < 3; ++component) {
      bytes[3 * i + component] = static_cast<uint8_t>(
          (PalComponent(table[i], component) + i + kPaletteFileConstant[component]) & 0xFF);
    }
  }
}

PaletteFileVerdict DecodePaletteFile(const uint8_t* bytes, int32_t count, Pal_table& table) {
  if (count < kPaletteFileBytes) return PaletteFileVerdict::kTooShort;
  Pal_table decoded = table;
  for (int i = 0; i < 16; ++i) {
    for (int component = 0; component < 3; ++component) {
      int16_t value =
          static_cast<int16_t>(bytes[3 * i + component] - i - kPaletteFileConstant[component]);
      if (value < 0 || value > 63) return PaletteFileVerdict::kOutOfRange;
      PalComponent(decoded[i], component) = value;
    }
  }
  table = decoded;
  return PaletteFileVerdict::kDecoded;
}
