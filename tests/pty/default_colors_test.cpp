// The terminal's own text, background and cursor colours in the real paledit on a
// pseudo-terminal: selected with Alt-O, edited with the sliders, sent live with OSC 10, 11 and
// 12, left as edited on the way out, written back into the theme they came from; and never
// sent where the terminal did not say what they are.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "palload/samples.h"
#include "pty/paledit_screen.h"
#include "pty/temp_folder.h"

namespace {

constexpr int kTimeoutMs = 3000;
const char* const kLeft = "\x1b[D";
const char* const kDel = "\x1b[3~";
const char* const kAltO = "\x1bo";
const char* const kAltU = "\x1bu";
const char* const kAltW = "\x1bw";
const char* const kF10 = "\x1b[21~";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// kitty.conf's background is #101112: six bits 4 4 4, whose red one step up (Left, as the
// thumb moves) is 5, #14; green and blue keep their own eight bits.
TEST(DefaultColorsPty, AThemesBackgroundIsEditedLiveUndoneAndWrittenBackAlone) {
  ptytest::TempFolder folder;
  const std::string original = palload_test::ReadSample("kitty.conf");
  const auto file = folder.path() / "kitty.conf";
  ptytest::Put(file, original);
  ptytest::PtyTerminal paledit;
  ptytest::StartOptions options;
  options.cwd = folder.path().string();
  ASSERT_TRUE(paledit.Start(PALEDIT_BINARY, {"kitty.conf"}, options)) << paledit.error();
  ASSERT_TRUE(paledit.WaitForText("Background", kTimeoutMs)) << paledit.ScreenText();
  // The theme's own, in their eight bits, from the start.
  ASSERT_TRUE(paledit.WaitFor(
      [&] {
        return paledit.DefaultColors()[1] == ptytest::Rgb{0x10, 0x11, 0x12};
      },
      kTimeoutMs))
      << paledit.DefaultColors()[1];
  EXPECT_EQ(paledit.DefaultColors()[0], (ptytest::Rgb{0xe0, 0xe1, 0xe2}));
  EXPECT_EQ(paledit.DefaultColors()[2], (ptytest::Rgb{0xff, 0x80, 0x00}));
  EXPECT_NE(paledit.ScreenText().find("#FF8200"), std::string::npos)
      << "the cursor's value, as its six bits give it" << paledit.ScreenText();

  ASSERT_TRUE(paledit.Send(kAltO));
  ASSERT_TRUE(paledit.WaitForText("Color (Background)", kTimeoutMs)) << paledit.ScreenText();
  EXPECT_EQ(ptytest::SliderNumbers(paledit), "4  4  4  ");
  ASSERT_TRUE(paledit.Send(kLeft));
  ASSERT_TRUE(paledit.WaitFor(
      [&] {
        return paledit.DefaultColors()[1] == ptytest::Rgb{0x14, 0x11, 0x12};
      },
      kTimeoutMs))
      << "OSC 11 with the edited red and the other two as the theme has them: "
      << paledit.DefaultColors()[1];
  // Undone: the theme's eight bits again; given back: the edit.
  ASSERT_TRUE(paledit.Send(kAltU));
  ASSERT_TRUE(paledit.WaitFor(
      [&] {
        return paledit.DefaultColors()[1] == ptytest::Rgb{0x10, 0x11, 0x12};
      },
      kTimeoutMs));
  ASSERT_TRUE(
      paledit.Send("\x1b"
                   "e"));
  ASSERT_TRUE(paledit.WaitFor(
      [&] {
        return paledit.DefaultColors()[1] == ptytest::Rgb{0x14, 0x11, 0x12};
      },
      kTimeoutMs));
  // Del walks the three; Alt-O goes back to the colour of the 16 it came from.
  ASSERT_TRUE(paledit.Send(kDel));
  ASSERT_TRUE(paledit.WaitForText("Color (Cursor)", kTimeoutMs)) << paledit.ScreenText();
  ASSERT_TRUE(paledit.Send(kAltO));
  ASSERT_TRUE(paledit.WaitForText("Color (0)", kTimeoutMs)) << paledit.ScreenText();

  ASSERT_TRUE(paledit.Send(kAltW));
  ASSERT_TRUE(paledit.WaitForText("Overwrite it?", kTimeoutMs)) << paledit.ScreenText();
  ASSERT_TRUE(paledit.Send("y"));
  ASSERT_TRUE(paledit.WaitFor([&] { return ptytest::Contents(file) != original; }, kTimeoutMs));
  std::vector<std::string> before = Lines(original), after = Lines(ptytest::Contents(file));
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i], before[i] == "background #101112" ? "background #141112" : before[i]);
  }

  const int sets = paledit.DefaultColorSets();
  ASSERT_TRUE(paledit.Send(kF10));
  ASSERT_TRUE(paledit.WaitForExit(kTimeoutMs));
  EXPECT_EQ(paledit.DefaultColors()[1], (ptytest::Rgb{0x14, 0x11, 0x12})) << "left as edited";
  EXPECT_EQ(paledit.DefaultColorSets(), sets) << "nothing set back on the way out";
}

// Without a theme the terminal's own are the start: asked at start-up, shown, edited.
TEST(DefaultColorsPty, TheTerminalsOwnAreAskedShownAndEdited) {
  ptytest::PtyTerminal paledit;
  ptytest::StartOptions options;
  options.default_colors = {ptytest::Rgb{0xd0, 0xd0, 0xd0}, ptytest::Rgb{0x20, 0x20, 0x20},
                            ptytest::Rgb{0x00, 0xff, 0x00}};
  ASSERT_TRUE(paledit.Start(PALEDIT_BINARY, {}, options)) << paledit.error();
  ASSERT_TRUE(paledit.WaitForText("#00FF00", kTimeoutMs)) << paledit.ScreenText();
  EXPECT_EQ(paledit.DefaultColorSets(), 0) << "nothing sent that the user did not change";
  ASSERT_TRUE(paledit.Send(kAltO));
  ASSERT_TRUE(paledit.WaitForText("Color (Background)", kTimeoutMs)) << paledit.ScreenText();
  ASSERT_TRUE(paledit.WaitForQuiet(100));
  EXPECT_EQ(ptytest::SliderNumbers(paledit), "8  8  8  ");
  ASSERT_TRUE(paledit.Send(std::string(kDel) + kDel + kLeft));  // the text colour's red, 51 up
  ASSERT_TRUE(paledit.WaitFor([&] { return paledit.DefaultColorSets() == 1; }, kTimeoutMs));
  EXPECT_EQ(paledit.DefaultColors()[0], (ptytest::Rgb{0xd3, 0xd0, 0xd0}))
      << "OSC 10: 52 for the red, the start's own eight bits for the rest";
  EXPECT_EQ(paledit.DefaultColors()[1], (ptytest::Rgb{0x20, 0x20, 0x20}));
}

// A terminal that does not say: no row, Alt-O only a tone, and nothing ever sent.
TEST(DefaultColorsPty, NoneAreShownOrSentWhereTheTerminalDoesNotSay) {
  ptytest::PtyTerminal paledit;
  ptytest::StartOptions options;
  options.answer_default_color_queries = false;
  ASSERT_TRUE(paledit.Start(PALEDIT_BINARY, {}, options)) << paledit.error();
  ASSERT_TRUE(paledit.WaitForText("Color (0)", kTimeoutMs));
  ASSERT_TRUE(paledit.Send(std::string(kAltO) + kLeft));
  ASSERT_TRUE(paledit.WaitForQuiet(200));
  EXPECT_EQ(paledit.ScreenText().find("Background"), std::string::npos) << paledit.ScreenText();
  EXPECT_NE(paledit.ScreenText().find("Color (0)"), std::string::npos) << "colour 0 stays";
  ASSERT_TRUE(paledit.Send(kF10));
  ASSERT_TRUE(paledit.WaitForExit(kTimeoutMs));
  EXPECT_EQ(paledit.DefaultColorSets(), 0);
}

}  // namespace
