// The contrast page's integer ratios against WCAG 2's formula in floating point, over the
// greys, random colours and the values around the thresholds.
#include <gtest/gtest.h>
#include <math.h>

#include <random>

#include "screens/contrast_page.h"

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

}  // namespace
