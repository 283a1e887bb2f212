// Alt-V in the real terminal program: a colour typed as #RRGGBB or as three numbers reaches
// the sliders and the terminal's palette; anything else is refused in the error window and
// changes nothing.
#include <ctype.h>
#include <gtest/gtest.h>

#include <string>

#include "pty/paledit_screen.h"

namespace {

constexpr int kTimeoutMs = 3000;
const char* const kBlueSliders = "0  0  59 ";  // xterm's #0000ee

enum class Outcome { kApplied, kRefused, kCancelled };

struct Typed {
  const char* name;
  std::string keys;  // after the dialog has opened
  Outcome outcome;
  platform::Rgb6 color;  // when applied
};
void PrintTo(const Typed& typed, std::ostream* out) { *out << typed.name; }

class ColorValuePtyTest : public ::testing::TestWithParam<Typed> {};

TEST_P(ColorValuePtyTest, TypedColourIsAppliedOrRefused) {
  const Typed& typed = GetParam();
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {})) << terminal.error();
  ASSERT_TRUE(terminal.WaitForText("Color (0) Black", kTimeoutMs));
  ASSERT_TRUE(terminal.Send("\x1b[3~"));  // Del: blue, ANSI slot 4
  ASSERT_TRUE(terminal.WaitForText("Color (1) Blue", kTimeoutMs));
  ptytest::Palette start = terminal.palette();
  ASSERT_EQ(ptytest::SliderNumbers(terminal), kBlueSliders);
  ASSERT_TRUE(terminal.Send("\x1bv"));
  ASSERT_TRUE(terminal.WaitForText(" Color 1 Blue ", kTimeoutMs));
  ASSERT_TRUE(terminal.WaitForText("#RRGGBB or R G B: ", kTimeoutMs));
  terminal.ForgetPaletteSets();
  ASSERT_TRUE(terminal.Send(typed.keys));
  if (typed.outcome == Outcome::kApplied) {
    ptytest::Palette expected = start;
    expected[4] = ptytest::ToTerminal(typed.color);
    char sliders[16];
    snprintf(sliders, sizeof sliders, "%-3d%-3d%-3d", typed.color.red, typed.color.green,
             typed.color.blue);
    EXPECT_TRUE(terminal.WaitFor(
        [&] { return terminal.palette() == expected && ptytest::SliderNumbers(terminal) == sliders; },
        kTimeoutMs))
        << "sliders \"" << ptytest::SliderNumbers(terminal) << "\", slot 4 " << terminal.palette()[4];
    EXPECT_EQ(terminal.PaletteSets().size(), 1u);
    return;
  }
  if (typed.outcome == Outcome::kRefused) {
    std::string shown = typed.keys.substr(0, typed.keys.size() - 1);  // without the Enter
    for (char& c : shown) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(terminal.WaitForText("Not #RRGGBB or three numbers 0 to 63: " + shown, kTimeoutMs))
        << terminal.ScreenText();
    ASSERT_TRUE(terminal.Send("x"));
  }
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.ScreenText().find("R G B") == std::string::npos; },
                               kTimeoutMs))
      << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitForQuiet(100));
  EXPECT_EQ(ptytest::SliderNumbers(terminal), kBlueSliders);
  EXPECT_EQ(terminal.palette(), start);
  EXPECT_TRUE(terminal.PaletteSets().empty());
}

// 8-bit components round to the nearest of the 64 levels: 80h is 32.1, 0Bh 2.7.
const Typed kTyped[] = {
    {"Hex", "#FF8040\r", Outcome::kApplied, {63, 32, 16}},
    {"HexLowerCase", "#0a0b0c\r", Outcome::kApplied, {2, 3, 3}},
    {"Numbers", "1 2 3\r", Outcome::kApplied, {1, 2, 3}},
    {"NumbersWithCommas", "63,0, 07\r", Outcome::kApplied, {63, 0, 7}},
    {"HexTooShort", "#12345\r", Outcome::kRefused, {}},
    {"HexNotADigit", "#GG0000\r", Outcome::kRefused, {}},
    {"NumberTooLarge", "64 0 0\r", Outcome::kRefused, {}},
    {"TwoNumbers", "1 2\r", Outcome::kRefused, {}},
    {"FourNumbers", "1 2 3 4\r", Outcome::kRefused, {}},
    {"TwoCommas", "1,,2 3\r", Outcome::kRefused, {}},
    {"Name", "red\r", Outcome::kRefused, {}},
    {"Escape", "1 2 3\x1b", Outcome::kCancelled, {}},
    {"Empty", "\r", Outcome::kCancelled, {}},
};
INSTANTIATE_TEST_SUITE_P(Values, ColorValuePtyTest, ::testing::ValuesIn(kTyped),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
