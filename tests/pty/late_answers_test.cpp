// paledit in terminals that answer late or not at all: the first picture comes before any
// answer, keys typed meanwhile act at once, and each answer, whenever it comes, is taken and
// shown: the sliders in the colours reported, the picture in the mode the answers say.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files/palette_format.h"
#include "platform/model/colors.h"
#include "platform/model/vga_model.h"
#include "pty/paledit_screen.h"
#include "pty/pty_terminal.h"
#include "pty/temp_folder.h"
#include "pty/vga_palette.h"

namespace {

constexpr int kTimeoutMs = 5000;
const char kFrame[] = "Color (0) Black";
const char kIns[] = "\x1b[2~";  // the previous colour
const char kDel[] = "\x1b[3~";  // the next colour
const char kLeft[] = "\x1b[D";  // the selected component one up

// A palette neither xterm's nor the VGA's, so that the sliders show whose colours they hold.
ptytest::Palette OwnPalette() {
  ptytest::Palette palette;
  for (int slot = 0; slot < 16; ++slot) {
    palette[slot] =
        ptytest::Rgb{static_cast<uint8_t>(12 + 15 * slot), static_cast<uint8_t>(200 - 9 * slot),
                     static_cast<uint8_t>(70 + 11 * slot)};
  }
  return palette;
}

// The sliders' numbers for a colour of the terminal, in six bits.
std::string Numbers(ptytest::Rgb color) {
  std::string numbers;
  for (uint8_t channel : {color.r, color.g, color.b}) {
    std::string number = std::to_string(platform::ToRgb6(platform::Rgb8{channel, 0, 0}).red);
    numbers += number + std::string(3 - number.size(), ' ');
  }
  return numbers;
}

struct LateTerminal {
  const char* name;
  int delay_ms;
  bool answers_device_attributes;
  bool shows_sets;
};

const LateTerminal kLateTerminals[] = {
    {"NoDeviceAttributes", 0, false, true},
    {"Late300Ms", 300, true, true},
    {"Late1500Ms", 1500, true, true},
    {"Late300MsSetsIgnored", 300, true, false},
};

class LateAnswersTest : public ::testing::TestWithParam<LateTerminal> {
 protected:
  ptytest::StartOptions Options() const {
    ptytest::StartOptions options;
    options.palette = OwnPalette();
    options.env["COLORTERM"] = "truecolor";
    options.settle_startup = false;
    options.reply_delay_ms = GetParam().delay_ms;
    // The terminal without device attributes answers as soon as the picture is there: its
    // colours come after the first picture, and no fence ever ends the program's wait.
    if (GetParam().delay_ms == 0) options.replies_wait_for_text = kFrame;
    options.answer_device_attributes = GetParam().answers_device_attributes;
    options.show_osc4_sets = GetParam().shows_sets;
    return options;
  }
};

// The whole first picture is on the screen when the terminal sends its first answer; keys
// typed before any answer act at once; and once the answers are in, the sliders show the
// terminal's colours, while the colour edited before they came keeps its edit.
TEST_P(LateAnswersTest, PictureFirstThenAnswersShownAsTheyCome) {
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {}, Options())) << terminal.error();
  ASSERT_TRUE(terminal.WaitForText(kFrame, kTimeoutMs)) << terminal.ScreenText();
  // Colour 1, then colour 2 with its red one up: typed after the answers have gone out, and
  // for the late terminals acted on before they arrive.
  ASSERT_TRUE(terminal.Send(std::string(kDel) + kDel + kLeft));
  ASSERT_TRUE(terminal.WaitForText("Color (2) Green", kTimeoutMs)) << terminal.ScreenText();
  if (GetParam().delay_ms >= 1000) {
    EXPECT_FALSE(terminal.Replied()) << "the keys waited for the answers";
  }
  ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Replied(); }, kTimeoutMs));
  const std::string& first = terminal.ScreenAtFirstReply();
  // The title, the caption (the colour the keys chose) and the frame's last corner.
  for (const char* part : {"VGA Palette Utility", "Color (", "\u2518"}) {
    EXPECT_NE(first.find(part), std::string::npos) << part << " in\n" << first;
  }

  const ptytest::Palette own = OwnPalette();
  // Colour 2 is ANSI slot 2; colour 1 (blue) is slot 4.
  ASSERT_TRUE(terminal.Send(kIns));  // back to colour 1, unedited
  // The sliders, and the colour bar's block of colour 1: in the terminal's own slot where its
  // sets show, repainted in direct colour where they do not.
  auto blue_block = [&] { return terminal.CellAt(3, 11).bg; };
  ptytest::ColorKind kind =
      GetParam().shows_sets ? ptytest::ColorKind::kIndexed : ptytest::ColorKind::kRgb;
  EXPECT_TRUE(terminal.WaitFor(
      [&] {
        return terminal.ScreenText().find("Color (1) Blue") != std::string::npos &&
               ptytest::SliderNumbers(terminal) == Numbers(own[4]) && blue_block().kind == kind &&
               blue_block().rgb == own[4];
      },
      kTimeoutMs))
      << "sliders " << ptytest::SliderNumbers(terminal) << ", reported " << Numbers(own[4])
      << "; block " << static_cast<int>(blue_block().kind);
  ASSERT_TRUE(terminal.Send(kDel));  // colour 2 again: its edit was kept
  EXPECT_TRUE(terminal.WaitForText("Color (2) Green", kTimeoutMs));
  EXPECT_NE(ptytest::SliderNumbers(terminal), Numbers(own[2]));
  // Nothing the user did not change was set: every other slot as the terminal had it, once
  // the proof's colour is set back.
  auto others_as_found = [&] {
    ptytest::Palette shown = terminal.palette();
    shown[2] = own[2];
    return shown == own;
  };
  EXPECT_TRUE(terminal.WaitFor(others_as_found, kTimeoutMs))
      << ::testing::PrintToString(terminal.palette());
}

INSTANTIATE_TEST_SUITE_P(Terminals, LateAnswersTest, ::testing::ValuesIn(kLateTerminals),
                         [](const auto& info) { return std::string(info.param.name); });

// The palette file of the command line is loaded before the terminal has answered: every
// colour of it stays, those that are the VGA's own too (its black), and undoing it gives the
// terminal's own colours, which the program learnt only after.
TEST(LateAnswers, TheFileOfTheCommandLineKeepsItsColoursAndUndoGivesTheTerminals) {
  platform::VgaModel vga;
  vga.Reset();
  Pal_table table{};
  platform::Rgb6 colors[16];
  for (int i = 0; i < 16; ++i) {
    colors[i] = vga.ShownColor(i);
    if (i == 1) colors[i] = platform::Rgb6{10, 20, 30};  // one colour not the VGA's
    table[i] = Pal_rec{static_cast<int16_t>(vga.palette_register[i]), colors[i].red,
                       colors[i].green, colors[i].blue};
  }
  uint8_t bytes[kPaletteFileBytes];
  EncodePaletteFile(table, bytes);
  ptytest::TempFolder folder;
  std::ofstream(folder.path() / "VGA.PAL", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes), sizeof bytes);

  ptytest::StartOptions options;
  options.palette = OwnPalette();
  options.reply_delay_ms = 300;
  options.cwd = folder.path().string();
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {"VGA.PAL"}, options)) << terminal.error();
  ASSERT_TRUE(terminal.Replied());
  const ptytest::Palette file = ptytest::TerminalPaletteOf(colors);
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.palette() == file; }, kTimeoutMs))
      << ::testing::PrintToString(terminal.palette());
  ASSERT_TRUE(terminal.Send("\x1bu"));  // Alt-U
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.palette() == OwnPalette(); }, kTimeoutMs))
      << ::testing::PrintToString(terminal.palette());
}

// Quit before any answer has come: the program leaves at once, and has set nothing of the
// palette it never learnt.
TEST(LateAnswers, QuittingBeforeAnyAnswerSetsNothing) {
  ptytest::StartOptions options;
  options.palette = OwnPalette();
  options.settle_startup = false;
  options.reply_delay_ms = 1500;
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {}, options)) << terminal.error();
  ASSERT_TRUE(terminal.WaitForText(kFrame, kTimeoutMs)) << terminal.ScreenText();
  ASSERT_TRUE(terminal.Send("\x1b[21~"));  // F10
  std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(1000);
  ASSERT_TRUE(status.has_value()) << "the way out waited for the answers";
  EXPECT_EQ(status->code, 0);
  EXPECT_FALSE(terminal.Replied());
  EXPECT_TRUE(terminal.PaletteSets().empty());
  EXPECT_EQ(terminal.palette(), OwnPalette());
}

// A terminal that answers nothing at all: the picture at once, keys acted on at once, nothing
// of its palette set; after the one guard its colours are carried by every cell, so that an
// edit shows.
TEST(SilentTerminal, FirstPictureAtOnceAndKeysActedOnBeforeTheGuard) {
  ptytest::StartOptions options;
  options.answer_osc4_queries = false;
  options.answer_device_attributes = false;
  options.answer_mode_reports = false;
  options.env["COLORTERM"] = "truecolor";
  options.settle_startup = false;
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {}, options)) << terminal.error();
  ASSERT_TRUE(terminal.WaitForText(kFrame, 1000)) << terminal.ScreenText();
  ASSERT_TRUE(terminal.Send(std::string(kDel) + kDel));
  ASSERT_TRUE(terminal.WaitForText("Color (2) Green", 1000)) << "keys wait for the guard";
  EXPECT_EQ(terminal.CellAt(3, 11).bg.kind, ptytest::ColorKind::kIndexed)
      << "the terminal's own slot until the guard";
  // Past the guard: colour 2's red one up shows in direct colour, and no slot was set.
  ASSERT_TRUE(terminal.WaitFor(
      [&] { return terminal.CellAt(3, 11).bg.kind == ptytest::ColorKind::kRgb; }, 8000));
  ASSERT_TRUE(terminal.Send(kLeft));
  ptytest::Rgb edited{4, 0xAA, 0};
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.CellAt(3, 15).bg.rgb == edited; }, 2000))
      << "colour 2's block";
  EXPECT_TRUE(terminal.PaletteSets().empty());
}

}  // namespace
