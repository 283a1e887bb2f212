// The integer OKLCH against Ottosson's OKLab in floating point: every six-bit colour's
// lightness, chroma and hue, the way back to the same colour, and the colours beyond the
// screen's brought back to the nearest it shows at the same lightness and hue.
#include "screens/oklch.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

namespace {

double ToLinear(int level) {
  double s = level / 63.0;
  return s <= 0.04045 ? s / 12.92 : pow((s + 0.055) / 1.055, 2.4);
}

struct Lab {
  double l, a, b;
};

Lab ReferenceLab(int r, int g, int b) {
  double lr = ToLinear(r), lg = ToLinear(g), lb = ToLinear(b);
  double l = cbrt(0.4122214708 * lr + 0.5363325363 * lg + 0.0514459929 * lb);
  double m = cbrt(0.2119034982 * lr + 0.6806995451 * lg + 0.1073969566 * lb);
  double s = cbrt(0.0883024619 * lr + 0.2817188376 * lg + 0.6299787005 * lb);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Linear red, green and blue of OKLab's colour.
void ReferenceLinear(const Lab& lab, double* rgb) {
  double l = pow(lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b, 3);
  double m = pow(lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b, 3);
  double s = pow(lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b, 3);
  rgb[0] = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
  rgb[1] = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
  rgb[2] = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
}

Pal_rec Color(int r, int g, int b) {
  return Pal_rec{3, static_cast<int16_t>(r), static_cast<int16_t>(g), static_cast<int16_t>(b)};
}

double Degrees(uint16_t h) { return h * 360.0 / 65536; }

// The angle between two hues in degrees, 0..180.
double HueDistance(double a, double b) {
  double d = fabs(fmod(a - b + 720, 360));
  return d > 180 ? 360 - d : d;
}

TEST(Oklch, EverySixBitColourAsTheFloatingPointFormulaGivesIt) {
  double worst_l = 0, worst_c = 0, worst_h = 0;
  for (int r = 0; r < 64; ++r) {
    for (int g = 0; g < 64; ++g) {
      for (int b = 0; b < 64; ++b) {
        Lab lab = ReferenceLab(r, g, b);
        Oklch lch = OklchOf(Color(r, g, b));
        double c = hypot(lab.a, lab.b);
        worst_l = fmax(worst_l, fabs(lch.l / 65536.0 - lab.l));
        worst_c = fmax(worst_c, fabs(lch.c / 65536.0 - c));
        // A hue is only as sharp as its chroma allows: 0.01 is about one level's step.
        if (c > 0.01) {
          worst_h = fmax(worst_h, HueDistance(Degrees(lch.h), atan2(lab.b, lab.a) * 180 / M_PI));
        }
      }
    }
  }
  EXPECT_LT(worst_l, 0.001);
  EXPECT_LT(worst_c, 0.001);
  EXPECT_LT(worst_h, 0.5) << "degrees";
}

TEST(Oklch, EverySixBitColourComesBackWithinOneStep) {
  int worst = 0;
  int exact = 0;
  for (int r = 0; r < 64; ++r) {
    for (int g = 0; g < 64; ++g) {
      for (int b = 0; b < 64; ++b) {
        Pal_rec back = Color(0, 0, 0);
        SetOklch(back, OklchOf(Color(r, g, b)));
        int d = abs(back.r - r);
        if (abs(back.g - g) > d) d = abs(back.g - g);
        if (abs(back.b - b) > d) d = abs(back.b - b);
        if (d > worst) worst = d;
        exact += d == 0;
        ASSERT_LE(d, 1) << r << " " << g << " " << b << " came back as " << back.r << " " << back.g
                        << " " << back.b;
        EXPECT_EQ(back.dac_reg, 3);
      }
    }
  }
  EXPECT_LE(worst, 1);
  EXPECT_GT(exact, 262144 * 99 / 100) << "nearly all exactly";
}

int ToLevel(double light) {
  if (light <= 0) return 0;
  if (light >= 1) return 63;
  double s = light <= 0.0031308 ? light * 12.92 : 1.055 * pow(light, 1 / 2.4) - 0.055;
  return static_cast<int>(floor(s * 63 + 0.5));
}

bool Inside(const double* rgb) {
  for (int i = 0; i < 3; ++i) {
    if (rgb[i] < -1e-9 || rgb[i] > 1 + 1e-9) return false;
  }
  return true;
}

// Chroma far beyond the screen at lightnesses and hues around the circle: the colour shown is,
// within one step, the floating-point formula's colour of the same lightness and hue with the
// most chroma the screen has there, each component rounded to its level.
TEST(Oklch, ColoursBeyondTheScreenAreTheNearestItShows) {
  // From 8/64 on: below, darker than the first grey, every colour is black or nearly.
  for (int l = 8; l <= 60; l += 4) {
    for (int turn = 0; turn < 32; ++turn) {
      SCOPED_TRACE("lightness " + std::to_string(l) + "/64, hue " + std::to_string(turn) + "/32");
      Oklch far{l * 1024, 40000, static_cast<uint16_t>(turn * 2048)};
      Pal_rec shown = Color(0, 0, 0);
      SetOklch(shown, far);
      double h = turn * M_PI / 16;
      double low = 0, high = 0.6, rgb[3];
      for (int i = 0; i < 60; ++i) {
        double c = (low + high) / 2;
        ReferenceLinear(Lab{l / 64.0, c * cos(h), c * sin(h)}, rgb);
        (Inside(rgb) ? low : high) = c;
      }
      ReferenceLinear(Lab{l / 64.0, low * cos(h), low * sin(h)}, rgb);
      EXPECT_LE(abs(shown.r - ToLevel(rgb[0])), 1);
      EXPECT_LE(abs(shown.g - ToLevel(rgb[1])), 1);
      EXPECT_LE(abs(shown.b - ToLevel(rgb[2])), 1);
      int32_t most = ChromaWithin(far.l, far.h, far.c);
      EXPECT_NEAR(most / 65536.0, low, 0.01);
      EXPECT_EQ(ChromaWithin(far.l, far.h, most), most) << "inside stays inside";
    }
  }
}

}  // namespace
