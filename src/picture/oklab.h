// Colours in OKLab, the perceptual space the palette is made in: equal steps there look about
// equally far apart, and its hue stays put as lightness changes, which is what lets a colour
// be lifted or lowered until it reads on the background without turning into another hue.
// And the WCAG 2 contrast ratio, which judges whether it reads.
#pragma once

#include "platform/model/colors.h"

namespace picture {

using platform::Rgb8;

struct Lab {
  double l, a, b;  // l 0..1; a and b about -0.4..0.4
};

Lab ToLab(Rgb8 color);
// The same colour in linear-light sRGB, 0..1 where it is in the gamut.
void ToLinear(const Lab& lab, double linear[3]);
// The nearest 8-bit colour; one outside the gamut is clipped.
Rgb8 ToRgb8(const Lab& lab);
bool InGamut(const Lab& lab);

// Lightness, chroma and hue (in degrees, 0..360) and back.
double Chroma(const Lab& lab);
double Hue(const Lab& lab);
Lab FromLch(double l, double chroma, double hue_degrees);
// The signed difference of two hues, -180..180.
double HueDifference(double to, double from);

// WCAG 2's relative luminance of an 8-bit sRGB colour, and the contrast ratio of two
// colours, 1..21.
double Luminance(Rgb8 color);
double ContrastRatio(Rgb8 one, Rgb8 other);

}  // namespace picture
