// Colours as lightness, chroma and hue: Björn Ottosson's OKLab (2020) in polar form, OKLCH,
// in integers alone, so that the DOS program moves colours exactly as the terminal's does.
#pragma once

#include <stdint.h>

#include "core/palette.h"

// Lightness 0 (black) .. kOkOne (white) and chroma in units of 1 / kOkOne; the hue in 65536ths
// of a turn from OKLab's +a axis towards +b.
constexpr int32_t kOkOne = 65536;
struct Oklch {
  int32_t l;
  int32_t c;
  uint16_t h;
};

// The colour's 6-bit red, green and blue as OKLCH.
Oklch OklchOf(const Pal_rec& color);
// The screen's colour nearest to `lch`: where it lies outside the colours the screen can show,
// its chroma is reduced at the same lightness and hue until it lies inside; then each
// component is the nearest of the 64 levels. color's DAC register is kept.
void SetOklch(Pal_rec& color, const Oklch& lch);
// The most chroma that lightness l and hue h reach on the screen, up to `c`.
int32_t ChromaWithin(int32_t l, uint16_t h, int32_t c);
