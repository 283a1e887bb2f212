// How VGA colours become a terminal's colours.
#pragma once

#include <stdint.h>

namespace term {

// VGA colour numbers put blue in bit 0 and red in bit 2; ANSI slots the other way round.
// The same exchange maps back.
constexpr int AnsiSlot(int vga_color) {
  return (vga_color & 8) | ((vga_color & 1) << 2) | (vga_color & 2) | ((vga_color & 4) >> 2);
}

// The SGR parameter that shows VGA colour 0..15 in its ANSI slot. Foreground 8..15 is the bright
// set (90..97), never bold, which some terminals draw as a heavier font; background 8..15 is
// 100..107.
constexpr int SgrForeground(int vga_color) {
  return (vga_color < 8 ? 30 : 90) + AnsiSlot(vga_color & 7);
}
constexpr int SgrBackground(int vga_color) {
  return (vga_color < 8 ? 40 : 100) + AnsiSlot(vga_color & 7);
}

// Six DAC bits to eight, spreading them over the whole range: 21 -> 55h, 42 -> AAh, 63 -> FFh.
constexpr uint8_t Scale6To8(uint8_t value) {
  return static_cast<uint8_t>((value << 2) | (value >> 4));
}

// A component of 1..4 hexadecimal digits, as terminals report colours, rounded to six bits,
// so that every colour Scale6To8 produced comes back unchanged.
constexpr uint8_t ScaleHexTo6(uint32_t value, int digits) {
  uint32_t full_scale = (1u << (4 * digits)) - 1;
  return static_cast<uint8_t>((value * 63 + full_scale / 2) / full_scale);
}

}  // namespace term
