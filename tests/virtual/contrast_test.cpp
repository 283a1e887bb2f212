// The contrast page's integer ratios against WCAG 2's formula in floating point, over the
// greys, random colours and the values around the thresholds.
#include <gtest/gtest.h>
#include <math.h>

#include <random>

#include "oklab_reference.h"
#include "screens/contrast_page.h"
#include "screens/oklch.h"

namespace {

double Linear(int level) {
  double s = level / 63.0;
  return s <= 0.03928 ? s / 12.92 : pow((s + 0.055) / 1.055, 2.4);
}

double Luminance(const Pal_rec& c) {
  return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

double Ratio(const Pal_rec& a, const Pal_rec& b) {
  double la = Luminance(a) + 0.05, lb = Luminance(b) + 0.05;
  return la > lb ? la / lb : lb / la;
}

::testing::AssertionResult AsTheFormulaSays(const Pal_rec& text, const Pal_rec& background) {
  Contrast contrast = ContrastOf(text, background);
  double ratio = Ratio(text, background);
  int tenths = static_cast<int>(floor(ratio * 10 + 0.5));
  ContrastGrade grade = ratio < 3 ? ContrastGrade::kUnder3
                        : ratio < 4.5 ? ContrastGrade::kUnder4_5
                                      : ContrastGrade::kEnough;
  if (contrast.tenths == tenths && contrast.grade == grade) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << text.r << "," << text.g << "," << text.b << " on " << background.r << ","
         << background.g << "," << background.b << ": " << contrast.tenths << " tenths, grade "
         << static_cast<int>(contrast.grade) << "; the formula says " << ratio;
}

Pal_rec Grey(int level) {
  return Pal_rec{0, static_cast<int16_t>(level), static_cast<int16_t>(level),
                 static_cast<int16_t>(level)};
}

TEST(Contrast, EveryPairOfGreysAsTheFormulaSays) {
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) ASSERT_TRUE(AsTheFormulaSays(Grey(a), Grey(b)));
  }
  EXPECT_EQ(ContrastOf(Grey(63), Grey(0)).tenths, 210);
  EXPECT_EQ(ContrastOf(Grey(0), Grey(0)).tenths, 10);
}

TEST(Contrast, RandomColoursAsTheFormulaSays) {
  std::mt19937 random(20);
  std::uniform_int_distribution<int> level(0, 63);
  for (int i = 0; i < 200000; ++i) {
    Pal_rec a{0, static_cast<int16_t>(level(random)), static_cast<int16_t>(level(random)),
              static_cast<int16_t>(level(random))};
    Pal_rec b{0, static_cast<int16_t>(level(random)), static_cast<int16_t>(level(random)),
              static_cast<int16_t>(level(random))};
    ASSERT_TRUE(AsTheFormulaSays(a, b));
  }
}

// The DOS default palette's 16 colours.
const oklab::Levels kDosColors[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

Pal_rec RecOf(oklab::Levels c) {
  return Pal_rec{5, static_cast<int16_t>(c.r), static_cast<int16_t>(c.g),
                 static_cast<int16_t>(c.b)};
}

// Every pair of two of the DOS colours under 4.5:1, raised: 4.5:1 or more as the formula says,
// the hue within 2 degrees, and the lightness moved no further than the floating-point
// formula's least step moves it (by more than the arithmetic's own error); the pairs that
// cannot be raised are those the formula cannot raise either, but for the integers' margin.
TEST(RaiseContrast, EveryPairOfTheDosColoursAsTheFloatingPointFormulaRaisesIt) {
  int raised_count = 0;
  for (int text = 0; text < 16; ++text) {
    for (int background = 0; background < 16; ++background) {
      if (text == background) continue;
      SCOPED_TRACE(std::to_string(text) + " on " + std::to_string(background));
      oklab::Levels t = kDosColors[text], b = kDosColors[background];
      Pal_rec raised{-1, -1, -1, -1};
      bool done = RaiseContrast(RecOf(t), RecOf(b), raised);
      oklab::Levels expected;
      if (!done) {
        // Where the integers, with their margin for their own error, find no lightness, the
        // formula finds none that keeps the hue within 1.8 degrees either.
        EXPECT_FALSE(oklab::Raised(t, b, &expected, 1.8)) << expected.r << " " << expected.g
                                                          << " " << expected.b;
        EXPECT_EQ(raised.dac_reg, -1) << "untouched";
        continue;
      }
      ASSERT_TRUE(oklab::Raised(t, b, &expected));
      ++raised_count;
      oklab::Levels got{raised.r, raised.g, raised.b};
      EXPECT_EQ(raised.dac_reg, 5);
      EXPECT_GE(oklab::Ratio(got, b), 4.5);
      oklab::Lab was = oklab::LabOf(t), now = oklab::LabOf(got), best = oklab::LabOf(expected);
      if (was.Chroma() >= oklab::kGreyChroma) {
        EXPECT_LE(oklab::HueDistance(now.Hue(), was.Hue()), 2.0);
      }
      EXPECT_LE(fabs(now.l - was.l), fabs(best.l - was.l) + 0.01)
          << got.r << " " << got.g << " " << got.b << " for " << expected.r << " "
          << expected.g << " " << expected.b;
    }
  }
  EXPECT_GT(raised_count, 100);
}

}  // namespace
