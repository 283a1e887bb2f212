/*
 * Converts colours between 8-bit sRGB and OKLab and measures hue, chroma and contrast. On the way
 * in, channels are linearized through a shared table, mixed into cone responses and cube-rooted.
 * ToLinear undoes this by cubing, and both ToRgb8 and InGamut start from its unclipped result.
 * Luminance reads the same table without going through OKLab.
 */
#include "picture/oklab.h"

#include <math.h>

namespace picture {

namespace {

// sRGB's transfer function, both ways.
double Linearized(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : pow((encoded + 0.055) / 1.055, 2.4);
}
double Encoded(double linear) {
  return linear <= 0.0031308 ? linear * 12.92 : 1.055 * pow(linear, 1 / 2.4) - 0.055;
}

// The 256 channel values linearized once: a picture's samples cost a look-up each.
struct LinearTable {
  double values[256];
  LinearTable() {
    for (int i = 0; i < 256; ++i) values[i] = Linearized(i / 255.0);
  }
};
const LinearTable& Linear() {
  // Built on the first call; threads arriving meanwhile wait for it.
  static const LinearTable table;
  return table;
}

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Ottosson's matrices (2020): linear sRGB to cone responses, their cube roots to L, a, b.
Lab ToLab(Rgb8 color) {
  const LinearTable& linear = Linear();
  double r = linear.values[color.red], g = linear.values[color.green],
         b = linear.values[color.blue];
  // Each row's weights add up to about 1, so a grey gives three equal roots, and a and b come out
  // near 0.
  double l = cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  double m = cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  double s = cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return Lab{0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
             1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
             0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

void ToLinear(const Lab& lab, double linear[3]) {
  double l = lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b;
  double m = lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b;
  double s = lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b;
  // Cubing keeps the sign, so a colour outside the gamut can show as a negative channel.
  l = l * l * l;
  m = m * m * m;
  s = s * s * s;
  linear[0] = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
  linear[1] = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
  linear[2] = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
}

Rgb8 ToRgb8(const Lab& lab) {
  double linear[3];
  ToLinear(lab, linear);
  uint8_t channels[3];
  for (int i = 0; i < 3; ++i) {
    // Clipping each channel alone keeps the cast within 0..255 but can shift the hue, so Shown in
    // roles.cpp lowers the chroma first.
    double clipped = linear[i] < 0 ? 0 : linear[i] > 1 ? 1 : linear[i];
    channels[i] = static_cast<uint8_t>(lround(Encoded(clipped) * 255));
  }
  return Rgb8{channels[0], channels[1], channels[2]};
}

bool InGamut(const Lab& lab) {
  constexpr double kSlack = 1e-4;  // the matrices' own rounding
  double linear[3];
  ToLinear(lab, linear);
  for (double channel : linear) {
    if (channel < -kSlack || channel > 1 + kSlack) return false;
  }
  return true;
}

double Chroma(const Lab& lab) { return hypot(lab.a, lab.b); }

double Hue(const Lab& lab) {
  double degrees = atan2(lab.b, lab.a) * 180 / kPi;
  // atan2 gives -180..180, so -90 becomes 270; a pure grey gives 0.
  return degrees < 0 ? degrees + 360 : degrees;
}

Lab FromLch(double l, double chroma, double hue_degrees) {
  double radians = hue_degrees * kPi / 180;
  return Lab{l, chroma * cos(radians), chroma * sin(radians)};
}

double HueDifference(double to, double from) {
  // fmod keeps the sign and stays within one turn, so one correction is enough: 10 from 350 is
  // -340, then 20.
  double difference = fmod(to - from, 360.0);
  if (difference > 180) difference -= 360;
  if (difference < -180) difference += 360;
  return difference;
}

double Luminance(Rgb8 color) {
  const LinearTable& linear = Linear();
  return 0.2126 * linear.values[color.red] + 0.7152 * linear.values[color.green] +
         0.0722 * linear.values[color.blue];
}

double ContrastRatio(Rgb8 one, Rgb8 other) {
  // The 0.05 keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21.
  double a = Luminance(one) + 0.05, b = Luminance(other) + 0.05;
  return a > b ? a / b : b / a;
}

}  // namespace picture
