// The themes made from pictures, judged by what a reader of the terminal sees: every colour
// but 0 and 8 reads on colour 0 at 4.5:1 or more (8, the dim grey, at 3:1; WCAG 2, worked out
// here), in 8 bits and in
// the palette file's 6; six hues apart in 1..6 where the picture has them; and the same
// palette from the same picture. On the tests' own pictures and on the wallpapers Debian
// ships in desktop-base.
#include "picture/picture_theme.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/test_pictures.h"

namespace {

using platform::Rgb8;

double Channel(int value) {
  double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(Rgb8 c) {
  return 0.2126 * Channel(c.red) + 0.7152 * Channel(c.green) + 0.0722 * Channel(c.blue);
}
double Contrast(Rgb8 x, Rgb8 y) {
  double a = Luminance(x) + 0.05, b = Luminance(y) + 0.05;
  return a > b ? a / b : b / a;
}
Rgb8 SixBits(Rgb8 c) {
  auto six = [](int v) {
    int s = (v * 63 + 127) / 255;
    return static_cast<uint8_t>(s << 2 | s >> 4);
  };
  return Rgb8{six(c.red), six(c.green), six(c.blue)};
}

// HSV's hue in degrees, and its saturation.
double HsvHue(Rgb8 c) {
  int max = std::max({c.red, c.green, c.blue}), min = std::min({c.red, c.green, c.blue});
  if (max == min) return 0;
  double d = max - min, h;
  if (max == c.red) {
    h = fmod((c.green - c.blue) / d, 6);
  } else if (max == c.green) {
    h = (c.blue - c.red) / d + 2;
  } else {
    h = (c.red - c.green) / d + 4;
  }
  h *= 60;
  return h < 0 ? h + 360 : h;
}
double HueApart(double x, double y) {
  double d = fabs(x - y);
  return d > 180 ? 360 - d : d;
}
std::string Hex(Rgb8 c) {
  char text[8];
  snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
  return text;
}
std::string Slots(const themes::Theme& theme) {
  std::string all;
  for (int i = 0; i < 16; ++i) all += std::to_string(i) + " " + Hex(theme.slots[i]) + "  ";
  return all;
}

// What every palette made must be, whatever the picture.
void ExpectReadable(const themes::Theme& theme, bool light) {
  SCOPED_TRACE(Slots(theme));
  const Rgb8 background = theme.slots[0];
  for (int slot = 1; slot < 16; ++slot) {
    if (slot == 8) continue;
    EXPECT_GE(Contrast(theme.slots[slot], background), 4.5) << "slot " << slot;
    EXPECT_GE(Contrast(SixBits(theme.slots[slot]), SixBits(background)), 4.5)
        << "slot " << slot << " in six bits";
  }
  EXPECT_EQ(Luminance(background) > Luminance(theme.slots[7]), light) << "the background's side";
  EXPECT_TRUE(theme.has_foreground && theme.has_background && theme.has_cursor);
  EXPECT_EQ(theme.foreground, theme.slots[7]);
  EXPECT_EQ(theme.background, background);
  EXPECT_GE(Contrast(theme.cursor, background), 4.5);
  // 8 is dimmer than the text, yet read as large text is.
  EXPECT_LT(Contrast(theme.slots[8], background), Contrast(theme.slots[7], background));
  EXPECT_GE(Contrast(theme.slots[8], background), 3.0);
  EXPECT_GE(Contrast(SixBits(theme.slots[8]), SixBits(background)), 3.0);
}

// The hues of 1..6 in ANSI order, red green yellow blue magenta cyan: each near its named one
// in HSV (0, 120, 60, 240, 300, 180) and no two within 10 degrees; each colourful enough
// for its hue to show.
void ExpectSixHues(const themes::Theme& theme) {
  SCOPED_TRACE(Slots(theme));
  const double kNamed[6] = {0, 120, 60, 240, 300, 180};
  for (int i = 0; i < 6; ++i) {
    Rgb8 c = theme.slots[1 + i];
    int max = std::max({c.red, c.green, c.blue}), min = std::min({c.red, c.green, c.blue});
    EXPECT_GE(max - min, 40) << "slot " << 1 + i << " is nearly grey";
    EXPECT_LE(HueApart(HsvHue(c), kNamed[i]), 40) << "slot " << 1 + i;
    for (int j = 0; j < i; ++j) {
      EXPECT_GE(HueApart(HsvHue(c), HsvHue(theme.slots[1 + j])), 10)
          << "slots " << 1 + j << " and " << 1 + i;
    }
  }
}

class PictureThemes : public picture_test::PictureFolder {
 protected:
  themes::Theme Made(const std::string& path, bool light) {
    themes::Theme theme, again;
    std::string problem;
    EXPECT_TRUE(picture::ThemeFromPicture(path.c_str(), light, &theme, &problem)) << problem;
    EXPECT_TRUE(picture::ThemeFromPicture(path.c_str(), light, &again, &problem)) << problem;
    EXPECT_EQ(Slots(theme), Slots(again)) << "the same picture, the same palette";
    EXPECT_EQ(theme.cursor, again.cursor);
    return theme;
  }
};

TEST_F(PictureThemes, EveryColourReadsOnTheBackgroundDarkAndLight) {
  struct Case {
    const char* what;
    std::string bytes;
    bool has_hues;  // every hue is in the picture
  };
  const Case kCases[] = {
      {"rainbow", picture_test::PngBytes(picture_test::Rainbow(360, 120)), true},
      {"photo", picture_test::JpegBytes(picture_test::Photo(640, 480, 1)), true},
      {"another photo", picture_test::JpegBytes(picture_test::Photo(640, 480, 2)), true},
      {"red gradient", picture_test::PngBytes(picture_test::Gradient(200, 20, 255, 0, 0)), false},
      {"flat grey", picture_test::PngBytes(picture_test::Flat(50, 50, 128, 128, 128)), false},
      {"flat white", picture_test::PngBytes(picture_test::Flat(50, 50, 255, 255, 255)), false},
      {"flat black", picture_test::JpegBytes(picture_test::Flat(50, 50, 0, 0, 0)), false},
      {"flat yellow", picture_test::PngBytes(picture_test::Flat(50, 50, 255, 230, 0)), false},
      {"only blues", picture_test::PngBytes(picture_test::OnlyBlues(300, 200)), false},
      {"one pixel", picture_test::PngBytes(picture_test::Flat(1, 1, 20, 200, 90)), false},
  };
  for (const Case& c : kCases) {
    std::string path = Put("it", c.bytes);
    for (bool light : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (light ? ", light" : ", dark"));
      themes::Theme theme = Made(path, light);
      ExpectReadable(theme, light);
      // A hue the picture lacks gets one of its own all the same.
      ExpectSixHues(theme);
    }
  }
}

// Where the picture has a colour near a hue, that is the one taken: the rainbow's colours are
// its own, lifted or lowered, so their hue stays; a picture of only blues gives its blue to
// colour 4, and its tone to the background and the greys.
TEST_F(PictureThemes, ThePicturesOwnColoursAreTaken) {
  themes::Theme blues =
      Made(Put("blues.png", picture_test::PngBytes(picture_test::OnlyBlues(300, 200))), false);
  double blue = HsvHue(blues.slots[4]);
  EXPECT_GE(blue, 205);
  EXPECT_LE(blue, 233) << Hex(blues.slots[4]) << " is the picture's, not blue itself";
  for (int slot : {0, 7, 8}) {
    Rgb8 c = blues.slots[slot];
    EXPECT_GT(c.blue, c.red) << "slot " << slot << " " << Hex(c) << " in the picture's tone";
  }
  // A single flat colour: the hue it has is taken, lifted to read.
  themes::Theme green =
      Made(Put("green.png", picture_test::PngBytes(picture_test::Flat(64, 64, 0, 140, 30))), false);
  EXPECT_LE(HueApart(HsvHue(green.slots[2]), HsvHue(Rgb8{0, 140, 30})), 6) << Hex(green.slots[2]);
  EXPECT_GT(green.slots[0].green, green.slots[0].red) << "the background in its tone";
}

// Debian's own wallpapers and login pictures, PNG and JPEG, as a user would give them.
// A picture of one warm hue gives it to the nearest slot, but never so far that the slot no
// longer looks what it is named: an orange picture's red is still a red.
TEST_F(PictureThemes, AHueTakenFromThePictureStaysNearItsSlotsOwn) {
  for (bool light : {false, true}) {
    SCOPED_TRACE(light ? "light" : "dark");
    themes::Theme theme = Made(
        Put("orange.png", picture_test::PngBytes(picture_test::Flat(64, 64, 255, 136, 0))), light);
    EXPECT_LE(HueApart(HsvHue(theme.slots[1]), 0), 24) << "red";
    EXPECT_LE(HueApart(HsvHue(theme.slots[9]), 0), 24) << "bright red";
  }
}

TEST_F(PictureThemes, DebiansWallpapersMakeReadablePalettes) {
  std::vector<std::string> pictures;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           "/usr/share/desktop-base",
           std::filesystem::directory_options::follow_directory_symlink)) {
    std::string path = entry.path().string();
    if (entry.is_regular_file() &&
        (path.find("/grub/") != std::string::npos || path.find("/login/") != std::string::npos ||
         path.find("background") != std::string::npos) &&
        (entry.path().extension() == ".png" || entry.path().extension() == ".jpg")) {
      pictures.push_back(path);
    }
  }
  std::sort(pictures.begin(), pictures.end());
  ASSERT_GE(pictures.size(), 10u) << "desktop-base is installed";
  for (const std::string& path : pictures) {
    for (bool light : {false, true}) {
      SCOPED_TRACE(path + (light ? ", light" : ", dark"));
      themes::Theme theme = Made(path, light);
      ExpectReadable(theme, light);
      ExpectSixHues(theme);
    }
  }
}

}  // namespace
