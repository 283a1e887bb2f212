// OKLab (Björn Ottosson, 2020) and WCAG 2's contrast in floating point: the referee of the
// program's integer arithmetic, for the tests on the virtual PC and of the real binary.
#pragma once

#include <math.h>

namespace oklab {

inline double ToLinear(int level) {
  double s = level / 63.0;
  return s <= 0.04045 ? s / 12.92 : pow((s + 0.055) / 1.055, 2.4);
}

inline int ToLevel(double light) {
  if (light <= 0) return 0;
  if (light >= 1) return 63;
  double s = light <= 0.0031308 ? light * 12.92 : 1.055 * pow(light, 1 / 2.4) - 0.055;
  return static_cast<int>(floor(s * 63 + 0.5));
}

struct Lab {
  double l, a, b;
  double Chroma() const { return hypot(a, b); }
  double Hue() const { return atan2(b, a) * 180 / M_PI; }  // degrees
};

struct Levels {
  int r, g, b;
  bool operator==(const Levels& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline Lab LabOf(Levels c) {
  double lr = ToLinear(c.r), lg = ToLinear(c.g), lb = ToLinear(c.b);
  double l = cbrt(0.4122214708 * lr + 0.5363325363 * lg + 0.0514459929 * lb);
  double m = cbrt(0.2119034982 * lr + 0.6806995451 * lg + 0.1073969566 * lb);
  double s = cbrt(0.0883024619 * lr + 0.2817188376 * lg + 0.6299787005 * lb);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Linear red, green and blue of OKLab's colour.
inline void LinearOf(const Lab& lab, double* rgb) {
  double l = pow(lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b, 3);
  double m = pow(lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b, 3);
  double s = pow(lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b, 3);
  rgb[0] = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
  rgb[1] = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
  rgb[2] = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
}

inline bool Inside(const double* rgb) {
  for (int i = 0; i < 3; ++i) {
    if (rgb[i] < -1e-9 || rgb[i] > 1 + 1e-9) return false;
  }
  return true;
}

// The screen's colour at lightness l and hue h (degrees) with chroma c, or as much of it as the
// screen has there, each component rounded to its level.
inline Levels Nearest(double l, double c, double h) {
  double cos_h = cos(h * M_PI / 180), sin_h = sin(h * M_PI / 180), rgb[3];
  LinearOf(Lab{l, c * cos_h, c * sin_h}, rgb);
  if (!Inside(rgb)) {
    double low = 0, high = c;
    for (int i = 0; i < 50; ++i) {
      double middle = (low + high) / 2;
      LinearOf(Lab{l, middle * cos_h, middle * sin_h}, rgb);
      (Inside(rgb) ? low : high) = middle;
    }
    LinearOf(Lab{l, low * cos_h, low * sin_h}, rgb);
  }
  return {ToLevel(rgb[0]), ToLevel(rgb[1]), ToLevel(rgb[2])};
}

// The angle between two hues in degrees, 0..180.
inline double HueDistance(double a, double b) {
  double d = fabs(fmod(a - b + 720, 360));
  return d > 180 ? 360 - d : d;
}

inline double Ratio(Levels x, Levels y) {
  auto luminance = [](Levels c) {
    return 0.2126 * ToLinear(c.r) + 0.7152 * ToLinear(c.g) + 0.0722 * ToLinear(c.b) + 0.05;
  };
  double a = luminance(x), b = luminance(y);
  return a > b ? a / b : b / a;
}

// Chroma under which a colour counts as grey, its hue noise.
constexpr double kGreyChroma = 0.01;

// The text colour raised to 4.5:1 on the background by the smallest change of its lightness,
// in steps of 1/256, at its chroma or the most the screen has there, its hue within 2 degrees
// (a grey's any) or `hue_limit`; false where no lightness does.
inline bool Raised(Levels text, Levels background, Levels* raised, double hue_limit = 2) {
  Lab lab = LabOf(text);
  bool grey = lab.Chroma() < kGreyChroma;
  for (int step = 1; step <= 256; ++step) {
    for (int sign = -1; sign <= 1; sign += 2) {
      double l = lab.l + sign * step / 256.0;
      if (l < 0 || l > 1) continue;
      Levels candidate = Nearest(l, lab.Chroma(), lab.Hue());
      Lab seen = LabOf(candidate);
      bool hue_kept = grey || (seen.Chroma() >= kGreyChroma &&
                               HueDistance(seen.Hue(), lab.Hue()) <= hue_limit);
      if (Ratio(candidate, background) >= 4.5 && hue_kept) {
        *raised = candidate;
        return true;
      }
    }
  }
  return false;
}

}  // namespace oklab
