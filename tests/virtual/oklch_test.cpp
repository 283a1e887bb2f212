// The integer OKLCH against Ottosson's OKLab in floating point: every six-bit colour's
// lightness, chroma and hue, the way back to the same colour, and the colours beyond the
// screen's brought back to the nearest it shows at the same lightness and hue.
#include "oklab_reference.h"
#include "screens/oklch.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

namespace {

using oklab::HueDistance;
using oklab::Lab;
using oklab::ToLevel;

Lab ReferenceLab(int r, int g, int b) { return oklab::LabOf({r, g, b}); }

Pal_rec Color(int r, int g, int b) {
  return Pal_rec{3, static_cast<int16_t>(r), static_cast<int16_t>(g), static_cast<int16_t>(b)};
}

double Degrees(uint16_t h) { return h * 360.0 / 65536; }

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
        oklab::LinearOf(Lab{l / 64.0, c * cos(h), c * sin(h)}, rgb);
        (oklab::Inside(rgb) ? low : high) = c;
      }
      oklab::LinearOf(Lab{l / 64.0, low * cos(h), low * sin(h)}, rgb);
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
