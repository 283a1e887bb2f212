// Alt-K in the real terminal program over the DOS default palette: every pair's ratio as
// WCAG 2's formula gives it, drawn in that pair, its mark in the page's own colours; the
// editing keys and undo on the page, the ratios following at once.
#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "oklab_reference.h"
#include "platform/model/vga_model.h"
#include "platform/terminal/codec/sequences.h"
#include "pty/paledit_screen.h"

namespace {

constexpr int kTimeoutMs = 3000;
// 0-based, as the terminal counts: background b on row 2 + b, its number in columns 5..8;
// text t in columns 10 + 4 t (the mark) to 13 + 4 t, its number above on row 1.
constexpr int kLabelColumn = 5;
int CellColumn(int text) { return 10 + 4 * text; }

double Linear(int level) {
  // Levels are six-bit, so 63 maps to 1.0. Level 2 (0.032) takes the straight part near black,
  // level 3 (0.048) already the power curve.
  double s = level / 63.0;
  return s <= 0.03928 ? s / 12.92 : pow((s + 0.055) / 1.055, 2.4);
}

double Luminance(platform::Rgb6 c) {
  return 0.2126 * Linear(c.red) + 0.7152 * Linear(c.green) + 0.0722 * Linear(c.blue);
}

struct Shown {
  std::string number;
  char32_t mark;
};

// The number right-aligned in three cells, after the mark: ‼ under 3, ! under 4.5. One
// decimal under 10, whole numbers (of the tenths) from there on.
Shown Expected(platform::Rgb6 text, platform::Rgb6 background) {
  double a = Luminance(text) + 0.05, b = Luminance(background) + 0.05;
  double ratio = a > b ? a / b : b / a;
  int tenths = static_cast<int>(floor(ratio * 10 + 0.5));
  char number[16];
  if (tenths < 100) {
    snprintf(number, sizeof number, "%d.%d", tenths / 10, tenths % 10);
  } else {
    snprintf(number, sizeof number, "%3d", (tenths + 5) / 10);
  }
  return {number, ratio < 3 ? U'\u203C' : ratio < 4.5 ? U'!' : U' '};
}

Shown Read(const ptytest::PtyTerminal& terminal, int text, int background) {
  Shown shown{"", terminal.CellAt(2 + background, CellColumn(text)).glyph};
  for (int column = CellColumn(text) + 1; column < CellColumn(text) + 4; ++column) {
    shown.number += static_cast<char>(terminal.CellAt(2 + background, column).glyph);
  }
  return shown;
}

platform::Rgb6 DosColor(int color) {
  platform::VgaModel vga;
  vga.Reset();
  return vga.ShownColor(color);
}

bool Start(ptytest::PtyTerminal& terminal) {
  platform::Rgb6 colors[16];
  for (int color = 0; color < 16; ++color) colors[color] = DosColor(color);
  ptytest::StartOptions options;
  options.palette = ptytest::TerminalPaletteOf(colors);
  return terminal.Start(PALEDIT_BINARY, {}, options) &&
         terminal.WaitForText("Color (0) Black", kTimeoutMs);
}

TEST(ContrastPagePty, EveryPairOfTheDosPaletteAsTheFormulaSays) {
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal)) << terminal.error();
  std::string main_screen = terminal.ScreenText();
  ASSERT_TRUE(terminal.Send("\x1bk"));
  ASSERT_TRUE(terminal.WaitForText("Color 0 Black", kTimeoutMs));
  ASSERT_TRUE(terminal.WaitForQuiet(100));

  EXPECT_EQ(Read(terminal, 15, 0).number, " 21") << "white on black";
  EXPECT_EQ(Read(terminal, 0, 15).number, " 21") << "black on white";
  EXPECT_EQ(Read(terminal, 0, 0).number, "1.0") << "black on black";
  EXPECT_EQ(Read(terminal, 0, 0).mark, U'\u203C');
  for (int background = 0; background < 16; ++background) {
    for (int text = 0; text < 16; ++text) {
      SCOPED_TRACE("colour " + std::to_string(text) + " on " + std::to_string(background));
      Shown expected = Expected(DosColor(text), DosColor(background));
      Shown shown = Read(terminal, text, background);
      EXPECT_EQ(shown.number, expected.number);
      EXPECT_EQ(shown.mark, expected.mark);
      ptytest::Cell number = terminal.CellAt(2 + background, CellColumn(text) + 3);
      EXPECT_EQ(number.fg.index, platform::AnsiSlot(text)) << "the number in its own pair";
      EXPECT_EQ(number.bg.index, platform::AnsiSlot(background));
      ptytest::Cell mark = terminal.CellAt(2 + background, CellColumn(text));
      if (text == 0 && background == 0) continue;  // the selected pair's, lit
      EXPECT_EQ(mark.bg.index, 0) << "the mark in the page's light grey on black";
      if (expected.mark != U' ') {
        EXPECT_EQ(mark.fg.index, 7);
      }
    }
  }
  ASSERT_TRUE(terminal.Send("\x1b"));
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.ScreenText() == main_screen; }, kTimeoutMs))
      << terminal.ScreenText();
}

// Dark grey (21 21 21) selected, its green raised and taken back: the ratios of its row and
// column follow each key, its numbers are the marked ones, and the status line tells it.
TEST(ContrastPagePty, TheEditingKeysAndUndoChangeTheRatiosShown) {
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal)) << terminal.error();
  ASSERT_TRUE(terminal.Send("\x1bk"));
  ASSERT_TRUE(terminal.WaitForText("Color 0 Black", kTimeoutMs));
  struct Step {
    const char* keys;
    int color;
    const char* status;  // from column 2 of the status line, row 24
    int grey_green;
    const char* grey_on_black;
  };
  const Step steps[] = {
      {"\x1b[2~", 15, "Color 15 White     R 63   G 63   B 63", 21, "2.8"},
      {"\x1b[2~\x1b[2~\x1b[2~\x1b[2~\x1b[2~\x1b[2~\x1b[2~", 8,
       "Color 8 DkGray     R 21   G 21   B 21", 21, "2.8"},
      {"\x1b[B\x1b[D", 8, "Color 8 DkGray     R 21   G 22   B 21", 22, "2.9"},
      {"u", 8, "Color 8 DkGray     R 21   G 21   B 21", 21, "2.8"},
      {"\x1b" "e", 8, "Color 8 DkGray     R 21   G 22   B 21", 22, "2.9"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(ptytest::EscapeBytes(step.keys));
    ASSERT_TRUE(terminal.Send(step.keys));
    EXPECT_TRUE(terminal.WaitFor(
        [&] { return terminal.RowText(23).substr(1, 37) == step.status; }, kTimeoutMs))
        << terminal.RowText(23);
    ASSERT_TRUE(terminal.WaitForQuiet(100));
    platform::Rgb6 colors[16];
    for (int color = 0; color < 16; ++color) colors[color] = DosColor(color);
    colors[8].green = static_cast<uint8_t>(step.grey_green);
    EXPECT_EQ(Read(terminal, 8, 0).number, step.grey_on_black) << "dark grey on black";
    EXPECT_EQ(Read(terminal, 8, 0).mark, U'\u203C');
    for (int other = 0; other < 16; ++other) {
      SCOPED_TRACE("colour " + std::to_string(other));
      EXPECT_EQ(Read(terminal, 8, other).number, Expected(colors[8], colors[other]).number);
      EXPECT_EQ(Read(terminal, other, 8).number, Expected(colors[other], colors[8]).number);
      bool selected = other == step.color;
      EXPECT_EQ(terminal.CellAt(1, CellColumn(other) + 3).reverse ||
                    terminal.CellAt(1, CellColumn(other) + 3).bg.index == 7,
                selected)
          << "the column's number marked";
      EXPECT_EQ(terminal.CellAt(2 + other, kLabelColumn + 3).bg.index == 7, selected)
          << "the row's number marked";
    }
  }
}

std::string Padded(int number) {
  std::string text = std::to_string(number);
  return std::string(4 - text.size(), ' ') + text;
}

std::string PairLine(int text, int background) {
  return "Pair" + Padded(text) + " on" + Padded(background);
}

// The selected colour's components from the status line.
bool StatusLevels(const ptytest::PtyTerminal& terminal, oklab::Levels* levels) {
  std::string row = terminal.RowText(23);
  return row.size() > 20 &&
         sscanf(row.c_str() + 19, " R %d G %d B %d", &levels->r, &levels->g, &levels->b) == 3;
}

oklab::Levels DosLevels(int color) {
  platform::Rgb6 c = DosColor(color);
  return {c.red, c.green, c.blue};
}

// Every pair of two of the DOS colours, chosen with Del and Tab, given Alt-A's second key:
// those under 4.5:1 raised to it as the floating-point formula raises them (the hue within 2
// degrees, the lightness by the least step that reaches it), each one undo step; those at 4.5:1
// already left as they are; those that no lightness raises told so in a window, the palette as
// it was. A pair of one colour on itself is told so as well.
TEST(ContrastPagePty, AltARaisesEveryPairOfTheDosPaletteAsTheFormulaDoes) {
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal)) << terminal.error();
  ASSERT_TRUE(terminal.Send("\x1bk"));
  ASSERT_TRUE(terminal.WaitForText(PairLine(0, 0), kTimeoutMs));
  ASSERT_TRUE(terminal.Send("a"));
  ASSERT_TRUE(terminal.WaitForText("Text and background are the same color.", kTimeoutMs));
  // The window forgets keys typed ahead: the next waits for it to close.
  ASSERT_TRUE(terminal.Send("\r"));
  ASSERT_TRUE(terminal.WaitFor(
      [&] { return terminal.ScreenText().find("same color") == std::string::npos; }, kTimeoutMs));
  int raised = 0, refused = 0;
  for (int text = 0; text < 16; ++text) {
    for (int background = 1; background <= 16; ++background) {
      ASSERT_TRUE(terminal.Send("\t"));
      ASSERT_TRUE(terminal.WaitForText(PairLine(text, background % 16), kTimeoutMs))
          << terminal.ScreenText();
      if (background % 16 == text) continue;
      SCOPED_TRACE(PairLine(text, background % 16));
      oklab::Levels t = DosLevels(text), b = DosLevels(background % 16), before, after;
      ASSERT_TRUE(StatusLevels(terminal, &before));
      ASSERT_EQ(before, t);
      ASSERT_TRUE(terminal.Send("a"));
      oklab::Levels expected;
      if (oklab::Ratio(t, b) >= 4.5) {
        // Nothing to do: the next Tab shows that the key was read and left the colour alone.
        continue;
      }
      bool told = false;
      ASSERT_TRUE(terminal.WaitFor(
          [&] {
            told = terminal.ScreenText().find("No lightness of this hue") != std::string::npos;
            return told || (StatusLevels(terminal, &after) && !(after == t));
          },
          kTimeoutMs));
      if (told) {
        // As on the virtual PC: the formula finds no lightness keeping the hue within 1.8
        // degrees (the integers' margin for their own error) either.
        EXPECT_FALSE(oklab::Raised(t, b, &expected, 1.8));
        ASSERT_TRUE(StatusLevels(terminal, &after));
        EXPECT_EQ(after, t) << "the palette as it was";
        ASSERT_TRUE(terminal.Send("\r"));
        ASSERT_TRUE(terminal.WaitFor(
            [&] { return terminal.ScreenText().find("No lightness") == std::string::npos; },
            kTimeoutMs));
        ++refused;
        continue;
      }
      ASSERT_TRUE(oklab::Raised(t, b, &expected));
      EXPECT_GE(oklab::Ratio(after, b), 4.5);
      oklab::Lab was = oklab::LabOf(t), now = oklab::LabOf(after), best = oklab::LabOf(expected);
      if (was.Chroma() >= oklab::kGreyChroma) {
        EXPECT_LE(oklab::HueDistance(now.Hue(), was.Hue()), 2.0);
      }
      EXPECT_LE(fabs(now.l - was.l), fabs(best.l - was.l) + 0.01);
      ++raised;
      // One undo step gives the colour back.
      ASSERT_TRUE(terminal.Send("u"));
      ASSERT_TRUE(terminal.WaitFor([&] { return StatusLevels(terminal, &after) && after == t; },
                                   kTimeoutMs));
    }
    ASSERT_TRUE(terminal.Send("\x1b[3~"));
  }
  EXPECT_GT(raised, 100);
  EXPECT_GT(refused, 0);
}

}  // namespace
