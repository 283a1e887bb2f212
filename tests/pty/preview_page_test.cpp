// Alt-P in the real terminal program: the everyday screens drawn in the palette's colour
// numbers, re-coloured as the editing keys move a colour, with undo, and the main screen
// following the selection made there.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <string>

#include "platform/terminal/codec/sequences.h"
#include "pty/paledit_screen.h"
#include "screens/color_vision.h"

namespace {

constexpr int kTimeoutMs = 3000;

TEST(PreviewPagePty, AMovingSliderReColoursThePreview) {
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {})) << terminal.error();
  ASSERT_TRUE(terminal.WaitForText("Color (0) Black", kTimeoutMs));
  ptytest::Palette start = terminal.palette();
  ASSERT_TRUE(terminal.Send("\x1bp"));
  ASSERT_TRUE(terminal.WaitForText("ada@studio", kTimeoutMs));
  ASSERT_TRUE(terminal.WaitForText("Color 0 Black", kTimeoutMs));
  // The file manager's panels lie on colour 1, blue: ANSI slot 4.
  ptytest::Cell panel = terminal.CellAt(4, 20);
  ASSERT_EQ(panel.bg.kind, ptytest::ColorKind::kIndexed);
  EXPECT_EQ(panel.bg.index, platform::AnsiSlot(1));

  // Del selects blue (xterm's #0000ee, 0 0 59), Left raises its red, Down selects green and
  // PgUp raises all three.
  struct Step {
    const char* keys;
    const char* status;  // from column 2 of the status line, row 24
    platform::Rgb6 blue;
  };
  const Step steps[] = {
      {"\x1b[3~", "Color 1 Blue       R 0    G 0    B 59", {0, 0, 59}},
      {"\x1b[D", "Color 1 Blue       R 1    G 0    B 59", {1, 0, 59}},
      {"\x1b[B\x1b[5~", "Color 1 Blue       R 2    G 1    B 60", {2, 1, 60}},
      {"\x1bu", "Color 1 Blue       R 1    G 0    B 59", {1, 0, 59}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(ptytest::EscapeBytes(step.keys));
    ASSERT_TRUE(terminal.Send(step.keys));
    ptytest::Palette expected = start;
    if (step.blue != platform::Rgb6{0, 0, 59}) expected[4] = ptytest::ToTerminal(step.blue);
    EXPECT_TRUE(terminal.WaitFor(
        [&] {
          return terminal.palette() == expected &&
                 terminal.RowText(23).substr(1, 37) == step.status;
        },
        kTimeoutMs))
        << "slot 4 " << terminal.palette()[4] << ", status \"" << terminal.RowText(23) << "\"";
    EXPECT_EQ(terminal.CellAt(4, 20).bg.index, platform::AnsiSlot(1)) << "the cells keep colour 1";
  }
  ASSERT_TRUE(terminal.Send("\x1b"));
  EXPECT_TRUE(terminal.WaitFor(
      [&] {
        return terminal.ScreenText().find("Color (1) Blue") != std::string::npos &&
               ptytest::SliderNumbers(terminal) == "1  0  59 ";
      },
      kTimeoutMs))
      << terminal.ScreenText();
}

// paledit on the preview page with blue's red raised there (xterm's #0000ee is 0 0 59): the
// terminal's palette before and after the edit.
void StartOnThePreviewWithBlueEdited(ptytest::PtyTerminal& terminal, ptytest::Palette* start,
                                     ptytest::Palette* edited) {
  ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {})) << terminal.error();
  ASSERT_TRUE(terminal.WaitForText("Color (0) Black", kTimeoutMs));
  *start = terminal.palette();
  ASSERT_TRUE(terminal.Send("\x1bp"));
  ASSERT_TRUE(terminal.WaitForText("ada@studio", kTimeoutMs));
  ASSERT_TRUE(terminal.Send("\x1b[3~\x1b[D"));
  *edited = *start;
  (*edited)[platform::AnsiSlot(1)] = ptytest::ToTerminal({1, 0, 59});
  ASSERT_TRUE(terminal.WaitFor([&] { return terminal.palette() == *edited; }, kTimeoutMs));
}

// d on the preview shows the terminal the colours as protanopia sees them, then the next
// deficiency; Escape gives the edited colours back, and F10 leaves those, the simulation
// nowhere in them.
TEST(PreviewPagePty, ColorVisionChangesOnlyWhatIsShown) {
  ptytest::PtyTerminal terminal;
  ptytest::Palette start, edited;
  ASSERT_NO_FATAL_FAILURE(StartOnThePreviewWithBlueEdited(terminal, &start, &edited));

  struct Step {
    const char* keys;
    Vision vision;
    const char* legend;  // from column 42 of the status line
  };
  const Step steps[] = {
      {"d", Vision::kProtanopia, "Protanopia view"},
      {"d", Vision::kDeuteranopia, "Deuteranopia view"},
      {"\x1b", Vision::kNormal, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.legend);
    ASSERT_TRUE(terminal.Send(step.keys));
    // A colour the simulation leaves at its start value is the terminal's own again.
    ptytest::Palette expected;
    for (int color = 0; color < 16; ++color) {
      int slot = platform::AnsiSlot(color);
      platform::Rgb6 six = platform::ToRgb6({edited[slot].r, edited[slot].g, edited[slot].b});
      Pal_rec seen = SeenWith(step.vision, Pal_rec{0, six.red, six.green, six.blue});
      platform::Rgb6 shown{uint8_t(seen.r), uint8_t(seen.g), uint8_t(seen.b)};
      platform::Rgb6 at_start =
          platform::ToRgb6({start[slot].r, start[slot].g, start[slot].b});
      expected[slot] = shown == at_start ? start[slot] : ptytest::ToTerminal(shown);
    }
    if (step.vision != Vision::kNormal) {
      ASSERT_NE(expected, edited) << "the simulation changes nothing the test could see";
    }
    EXPECT_TRUE(terminal.WaitFor(
        [&] {
          return terminal.palette() == expected &&
                 (step.vision == Vision::kNormal
                      ? terminal.ScreenText().find("Color (1) Blue") != std::string::npos
                      : terminal.RowText(23).substr(41, strlen(step.legend)) == step.legend);
        },
        kTimeoutMs))
        << "status \"" << terminal.RowText(23) << "\"";
  }
  ASSERT_TRUE(terminal.Send("\x1b[21~"));
  ASSERT_TRUE(terminal.WaitForExit(kTimeoutMs).has_value());
  EXPECT_EQ(terminal.palette(), edited);
}

// Ctrl-C breaks off at once, from a simulation too, and so does a termination signal from
// outside: the palette either leaves is the edited one, never the simulated.
TEST(PreviewPagePty, BreakingOffFromAColorVisionViewLeavesThePaletteAsEdited) {
  struct Way {
    const char* name;
    int signal_number;  // sent with kill; 0: Ctrl-C typed
    int code;
  };
  for (const Way& way : {Way{"Ctrl-C", 0, 255}, Way{"SIGTERM", SIGTERM, 128 + SIGTERM},
                         Way{"SIGINT", SIGINT, 128 + SIGINT}}) {
    SCOPED_TRACE(way.name);
    ptytest::PtyTerminal terminal;
    ptytest::Palette start, edited;
    ASSERT_NO_FATAL_FAILURE(StartOnThePreviewWithBlueEdited(terminal, &start, &edited));
    ASSERT_TRUE(terminal.Send("d"));
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.palette() != edited; }, kTimeoutMs))
        << "the simulation shows";
    if (way.signal_number == 0) {
      ASSERT_TRUE(terminal.Send("\x03"));
    } else {
      ASSERT_EQ(kill(terminal.pid(), way.signal_number), 0);
    }
    std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(kTimeoutMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, way.code);
    EXPECT_EQ(terminal.palette(), edited);
  }
}

}  // namespace
