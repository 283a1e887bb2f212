// Lightness, chroma and hue in the real terminal program: Alt-L turns the sliders to them, moves
// the colour the terminal shows with its hue kept, and turns back to red, green and blue;
// Alt-J makes colours 1..15 lighter in the terminal's palette, one undo step.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <string>

#include "oklab_reference.h"
#include "pty/paledit_screen.h"

namespace {

constexpr int kTimeoutMs = 3000;

oklab::Levels Shown(const ptytest::Rgb& c) {
  auto level = [](uint8_t v) { return static_cast<int>(lround(v * 63.0 / 255)); };
  return {level(c.r), level(c.g), level(c.b)};
}

int Number(const ptytest::PtyTerminal& terminal, int component) {
  return atoi(ptytest::SliderNumbers(terminal).substr(3 * component, 3).c_str());
}

// The letter of a slider's label, 0-based row 15, 17 or 19, column 4.
char32_t Label(const ptytest::PtyTerminal& terminal, int component) {
  return terminal.CellAt(15 + 2 * component, 4).glyph;
}

TEST(LchSlidersPty, AltLMovesTheLightnessOfLightBlueAndTurnsBack) {
  ptytest::PtyTerminal terminal;
  ptytest::StartOptions options;
  options.palette = ptytest::VgaDefaultPalette();
  ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {}, options)) << terminal.error();
  ASSERT_TRUE(terminal.WaitForText("Color (0) Black", kTimeoutMs));
  std::string del;
  for (int i = 0; i < 9; ++i) del += "\x1b[3~";
  ASSERT_TRUE(terminal.Send(del + "\x1bl"));
  ASSERT_TRUE(terminal.WaitForText("Color (9) LtBlue", kTimeoutMs)) << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitFor([&] { return Label(terminal, 0) == U'L'; }, kTimeoutMs));
  EXPECT_EQ(Label(terminal, 1), U'C');
  EXPECT_EQ(Label(terminal, 2), U'H');
  const int slot = platform::AnsiSlot(9);
  oklab::Lab was = oklab::LabOf({21, 21, 63});
  EXPECT_NEAR(Number(terminal, 0), lround(was.l * 63), 1);
  EXPECT_NEAR(Number(terminal, 1), lround(was.Chroma() / 0.33 * 63), 1);
  EXPECT_NEAR(Number(terminal, 2), lround(fmod(was.Hue() + 360, 360) / 360 * 64) % 64, 1);

  int lightness = Number(terminal, 0);
  ASSERT_TRUE(terminal.Send("\x1b[D\x1b[D\x1b[D"));
  ASSERT_TRUE(terminal.WaitFor([&] { return Number(terminal, 0) >= lightness + 3; }, kTimeoutMs))
      << ptytest::SliderNumbers(terminal);
  ASSERT_TRUE(terminal.WaitForQuiet(100));
  oklab::Levels now = Shown(terminal.palette()[slot]);
  oklab::Lab lab = oklab::LabOf(now);
  EXPECT_GT(lab.l, was.l + 2.5 / 63);
  EXPECT_LT(oklab::HueDistance(lab.Hue(), was.Hue()), 4.0);
  EXPECT_NEAR(lab.Chroma(), was.Chroma(), 0.03);

  ASSERT_TRUE(terminal.Send("l"));
  char rgb[16];
  snprintf(rgb, sizeof rgb, "%-3d%-3d%-3d", now.r, now.g, now.b);
  EXPECT_TRUE(terminal.WaitFor([&] { return ptytest::SliderNumbers(terminal) == rgb; },
                               kTimeoutMs))
      << ptytest::SliderNumbers(terminal);
  EXPECT_EQ(Label(terminal, 0), U'R');
}

TEST(AdjustAllPty, AltJMakesColours1To15LighterAndOneUndoTakesItBack) {
  ptytest::PtyTerminal terminal;
  ptytest::StartOptions options;
  options.palette = ptytest::VgaDefaultPalette();
  ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {}, options)) << terminal.error();
  ASSERT_TRUE(terminal.WaitForText("Color (0) Black", kTimeoutMs));
  ASSERT_TRUE(terminal.Send("\x1bj"));
  ASSERT_TRUE(terminal.WaitForText(" Adjust colors 1-15 ", kTimeoutMs));
  ptytest::Palette start = terminal.palette();
  ASSERT_TRUE(terminal.Send("\x1b[C"));
  ASSERT_TRUE(terminal.WaitFor(
      [&] { return terminal.palette()[platform::AnsiSlot(1)] != start[platform::AnsiSlot(1)]; },
      kTimeoutMs));
  ASSERT_TRUE(terminal.WaitForQuiet(100));
  EXPECT_EQ(terminal.palette()[0], start[0]) << "colour 0 stays";
  for (int color = 1; color < 16; ++color) {
    SCOPED_TRACE("colour " + std::to_string(color));
    const int slot = platform::AnsiSlot(color);
    oklab::Lab was = oklab::LabOf(Shown(start[slot]));
    oklab::Lab now = oklab::LabOf(Shown(terminal.palette()[slot]));
    if (was.l < 0.96) {
      EXPECT_NEAR(now.l - was.l, 1 / 32.0, 0.015);
    }
  }
  ASSERT_TRUE(terminal.Send("\r"));
  ASSERT_TRUE(terminal.WaitFor(
      [&] { return terminal.ScreenText().find("Adjust colors") == std::string::npos; },
      kTimeoutMs));
  ASSERT_TRUE(terminal.Send("u"));
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.palette() == start; }, kTimeoutMs));
}

}  // namespace
