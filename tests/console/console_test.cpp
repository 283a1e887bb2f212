// paledit, colorbar and palload on the VGA text console of a real Linux kernel, judged by the
// colours of the picture the VGA shows, never by what the programs wrote. Each test is one
// boot of the machine.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "console/console_machine.h"
#include "palload/palload_support.h"
#include "platform/model/vga_model.h"

namespace {

using consoletest::ConsoleMachine;
using consoletest::Hex;
using consoletest::Picture;
using consoletest::Rgb6;

// Rows and columns on the screen, 0-based.
constexpr int kTitleRow = 7, kTitleColumn = 30;  // "Color (n) Name" above the sample
constexpr int kBarRow = 4;                       // the middle row of the colour bar
constexpr int kSampleRow = 10, kSampleColumn = 30;
constexpr int kSliderRows[3] = {15, 17, 19};  // red, green, blue
constexpr int kValueColumn = 72;
constexpr int kThumbZeroColumn = 70;  // the thumb of value 0; larger values lie left

constexpr Rgb6 kBlack = {0, 0, 0}, kLightGrey = {42, 42, 42}, kDarkGrey = {21, 21, 21},
               kLightGreen = {21, 63, 21}, kLightCyan = {21, 63, 63}, kWhite = {63, 63, 63};

int BarColumn(int color) { return 8 + 4 * color; }

// What the console shows at boot, the colours of the VGA's mode 3.
std::vector<Rgb6> StartColors() {
  platform::VgaModel vga;
  vga.Reset();
  std::vector<Rgb6> colors;
  for (int color = 0; color < 16; ++color) colors.push_back(vga.ShownColor(color));
  return colors;
}

std::string Describe(const std::vector<Rgb6>& colors) {
  std::string text;
  for (Rgb6 color : colors) text += (text.empty() ? "" : " ") + Hex(color);
  return text;
}

// A cell shows exactly these colours, in any order: one for a full block or a blank, the
// foreground and the background for a character.
::testing::AssertionResult CellShows(const Picture& picture, int row, int column,
                                     std::vector<Rgb6> expected) {
  std::vector<Rgb6> shown = picture.CellColors(row, column);
  auto order = [](Rgb6 a, Rgb6 b) {
    return std::tie(a.red, a.green, a.blue) < std::tie(b.red, b.green, b.blue);
  };
  std::sort(shown.begin(), shown.end(), order);
  std::sort(expected.begin(), expected.end(), order);
  if (shown == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " column " << column << " shows "
                                       << Describe(shown) << ", not " << Describe(expected);
}

class ConsoleTest : public ::testing::Test {
 protected:
  // What the kernel is given besides the test bed's own arguments.
  virtual std::string KernelArguments() { return ""; }

  void SetUp() override {
    std::string arguments = KernelArguments();
    if (HasFatalFailure()) return;
    if (!machine_.Boot(arguments)) {
      if (machine_.cannot_start()) GTEST_SKIP() << "QEMU cannot start here: " << machine_.error();
      FAIL() << machine_.error();
    }
    printf("the machine booted in %.1f s\n", machine_.boot_seconds());
  }

  Picture Dump() {
    Picture picture;
    EXPECT_TRUE(machine_.Screendump(&picture)) << machine_.error();
    return picture;
  }

  ::testing::AssertionResult Press(const std::vector<std::string>& keys) {
    if (machine_.Press(keys)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << machine_.error();
  }

  // Waits for the text, and then for the program to have drawn the rest of its picture: the
  // console takes a long write in parts, and a screendump may come between two of them.
  ::testing::AssertionResult WaitForText(int row, int column, const std::string& text) {
    if (machine_.WaitForText(row, column, text)) {
      if (machine_.WaitUntilIdle()) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "the program never waited for a key again";
    }
    return ::testing::AssertionFailure()
           << "row " << row << " never read \"" << text << "\" at column " << column << ": \""
           << machine_.Row(row) << "\"";
  }

  // The red, green and blue numbers beside the sliders.
  Rgb6 SliderValues() {
    uint8_t values[3];
    for (int component = 0; component < 3; ++component) {
      values[component] = static_cast<uint8_t>(
          atoi(machine_.Row(kSliderRows[component]).substr(kValueColumn, 3).c_str()));
    }
    return Rgb6{values[0], values[1], values[2]};
  }

  // paledit's colour bar shows `colors`, and the sample the selected one.
  void ExpectColorBar(const Picture& picture, const std::vector<Rgb6>& colors, int selected) {
    for (int color = 0; color < 16; ++color) {
      EXPECT_TRUE(CellShows(picture, kBarRow, BarColumn(color), {colors[color]}))
          << "colour " << color << "'s block";
    }
    EXPECT_TRUE(CellShows(picture, kSampleRow, kSampleColumn, {colors[selected]})) << "the sample";
  }

  // Where colorbar's 48 blocks are on the screen: its row, and its first column.
  bool FindColorbar(int* row, int* column) {
    for (*row = 0; *row < 25; ++*row) {
      size_t found = machine_.Row(*row).find(std::string(48, '\xDB'));
      if (found == std::string::npos) continue;
      *column = static_cast<int>(found);
      return true;
    }
    return false;
  }

  void ExpectColorbarBlocks(const Picture& picture, int row, int column,
                            const std::vector<Rgb6>& colors) {
    for (int color = 0; color < 16; ++color) {
      for (int cell = 0; cell < 3; ++cell) {
        EXPECT_TRUE(CellShows(picture, row, column + 3 * color + cell, {colors[color]}))
            << "colorbar's block " << cell << " of colour " << color;
      }
    }
  }

  ConsoleMachine machine_;
};

// The test palette file's colours as the VGA shows them, by text colour.
std::vector<Rgb6> FileColors() {
  std::vector<Rgb6> colors;
  for (int color = 0; color < 16; ++color) {
    palload_test::Rgb6 file = palload_test::FileColor(color);
    colors.push_back(Rgb6{static_cast<uint8_t>(file.r), static_cast<uint8_t>(file.g),
                          static_cast<uint8_t>(file.b)});
  }
  return colors;
}

// Every colour at start, in the bar and in the sample; the thumbs and the key legend; an
// edit, the resets, the whole-palette commands; after F10 the next program draws in the
// edited palette.
TEST_F(ConsoleTest, PaleditShowsEveryColourAndEveryEditAtOnce) {
  const std::vector<Rgb6> start = StartColors();
  ASSERT_EQ(machine_.Ask("start paledit").compare(0, 8, "started "), 0);
  ASSERT_TRUE(WaitForText(kTitleRow, kTitleColumn, "Color (0) Black"));
  // The picture goes out row by row: on a busy machine the title may show before the rest.
  ASSERT_TRUE(WaitForText(23, 65, "Save Code"));
  {
    SCOPED_TRACE("at start");
    Picture picture = Dump();
    ExpectColorBar(picture, start, 0);
    // Value 0 on all three sliders: the thumbs, white on white, at the right end. QEMU's VGA
    // shows the blink bit as a bright background, a real one blinks with it: a thumb is a
    // full block, whose background never shows, so it goes without.
    for (int row : kSliderRows) {
      EXPECT_TRUE(CellShows(picture, row, kThumbZeroColumn, {kWhite})) << "a thumb";
      EXPECT_EQ(
          machine_.Ask("attribute " + std::to_string(row) + " " + std::to_string(kThumbZeroColumn)),
          "attribute 7f")
          << "a thumb's VGA attribute";
    }
    struct Text {
      int row, column;
      Rgb6 foreground, background;
      const char* what;
    };
    const Text kTexts[] = {
        {0, 16, kWhite, kBlack, "the title"},
        {2, 0, kLightGrey, kBlack, "the frame"},
        {22, 4, kLightCyan, kBlack, "F1 in the legend's first row"},
        {22, 6, kWhite, kDarkGrey, "Help in the legend's first row"},
        {23, 6, kLightGreen, kBlack, "F8 in the legend's second row"},
        {23, 9, kLightGrey, kBlack, "Select in the legend's second row"},
    };
    for (const Text& text : kTexts) {
      EXPECT_TRUE(CellShows(picture, text.row, text.column, {text.foreground, text.background}))
          << text.what;
    }
  }
  // Del walks through the colours: each one's sample in its own colour.
  for (int color = 1; color < 16; ++color) {
    ASSERT_TRUE(Press({"delete"}));
    ASSERT_TRUE(WaitForText(kTitleRow, kTitleColumn, "Color (" + std::to_string(color) + ") "));
    EXPECT_TRUE(CellShows(Dump(), kSampleRow, kSampleColumn, {start[color]}))
        << "colour " << color << "'s sample";
  }

  // On to colour 1 and its blue slider; one step up.
  ASSERT_TRUE(Press({"delete", "delete", "down", "down", "left"}));
  ASSERT_TRUE(WaitForText(kSliderRows[2], kValueColumn, "43"));
  std::vector<Rgb6> edited = start;
  edited[1] = Rgb6{0, 0, 43};
  {
    SCOPED_TRACE("colour 1 with blue 43");
    ExpectColorBar(Dump(), edited, 1);
  }
  ASSERT_TRUE(Press({"f5"}));
  ASSERT_TRUE(WaitForText(kSliderRows[2], kValueColumn, "42"));
  {
    SCOPED_TRACE("F5");
    ExpectColorBar(Dump(), start, 1);
  }
  ASSERT_TRUE(Press({"left"}));
  ASSERT_TRUE(WaitForText(kSliderRows[2], kValueColumn, "43"));
  ASSERT_TRUE(Press({"f6"}));
  ASSERT_TRUE(WaitForText(kSliderRows[2], kValueColumn, "42"));
  {
    SCOPED_TRACE("F6 after an edit");
    ExpectColorBar(Dump(), start, 1);
  }

  std::vector<Rgb6> grey;
  for (Rgb6 color : start) {
    uint8_t level = platform::GrayOf(color.red, color.green, color.blue);
    grey.push_back(Rgb6{level, level, level});
  }
  ASSERT_TRUE(Press({"alt-g"}));
  ASSERT_TRUE(WaitForText(kSliderRows[0], kValueColumn, std::to_string(grey[1].red) + " "));
  {
    SCOPED_TRACE("Alt-G");
    ExpectColorBar(Dump(), grey, 1);
  }
  ASSERT_TRUE(Press({"f7"}));
  ASSERT_TRUE(WaitForText(kSliderRows[0], kValueColumn, "0 "));
  {
    SCOPED_TRACE("F7 after Alt-G");
    ExpectColorBar(Dump(), start, 1);
  }
  const uint8_t kGray1[16] = {0, 19, 21, 23, 25, 28, 31, 34, 38, 42, 46, 49, 52, 56, 60, 63};
  std::vector<Rgb6> gray1;
  for (uint8_t level : kGray1) gray1.push_back(Rgb6{level, level, level});
  ASSERT_TRUE(Press({"f8", "ret"}));
  ASSERT_TRUE(WaitForText(kSliderRows[0], kValueColumn, "19"));
  {
    SCOPED_TRACE("F8 Enter");
    ExpectColorBar(Dump(), gray1, 1);
  }
  // Del after Alt-R: once colour 2 is selected, Alt-R's colours are all drawn.
  ASSERT_TRUE(Press({"alt-r", "delete"}));
  ASSERT_TRUE(WaitForText(kTitleRow, kTitleColumn, "Color (2) "));
  {
    SCOPED_TRACE("Alt-R");
    Rgb6 random = SliderValues();
    EXPECT_NE(random, gray1[2]) << "Alt-R left colour 2 as it was";
    Picture picture = Dump();
    EXPECT_TRUE(CellShows(picture, kBarRow, BarColumn(2), {random})) << "colour 2's block";
    EXPECT_TRUE(CellShows(picture, kSampleRow, kSampleColumn, {random})) << "the sample";
    EXPECT_TRUE(CellShows(picture, kBarRow, BarColumn(0), {gray1[0]})) << "colour 0 stays";
    EXPECT_TRUE(CellShows(picture, kBarRow, BarColumn(15), {gray1[15]})) << "colour 15 stays";
  }

  // Back to colour 1: the default colours, one step more blue in colour 1, and away.
  ASSERT_TRUE(Press({"insert", "f7", "left", "f10"}));
  EXPECT_EQ(machine_.Ask("wait"), "exit 0");
  ASSERT_EQ(machine_.Ask("run colorbar"), "exit 0");
  int row, column;
  ASSERT_TRUE(FindColorbar(&row, &column));
  SCOPED_TRACE("colorbar after paledit");
  ExpectColorbarBlocks(Dump(), row, column, edited);
}

// colorbar's blocks at the cursor in the console's own colours; palload's palette on the same
// blocks at once; paledit starts from the palette palload left, and edits it where the console
// refuses its colour map.
TEST_F(ConsoleTest, ColorbarAndPalloadOnTheConsole) {
  std::string cursor = machine_.Ask("cursor");
  ASSERT_EQ(machine_.Ask("run colorbar"), "exit 0");
  int row, column;
  ASSERT_TRUE(FindColorbar(&row, &column));
  EXPECT_EQ("cursor " + std::to_string(row) + " " + std::to_string(column), cursor)
      << "the bar begins where the cursor was";
  {
    SCOPED_TRACE("colorbar");
    ExpectColorbarBlocks(Dump(), row, column, StartColors());
  }

  std::string hex;
  for (unsigned char byte : palload_test::TestPaletteFile()) {
    char digits[3];
    snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  ASSERT_EQ(machine_.Ask("put MINE.PAL " + hex), "ok");
  ASSERT_EQ(machine_.Ask("run palload MINE.PAL"), "exit 0");
  const std::vector<Rgb6> file_colors = FileColors();
  {
    SCOPED_TRACE("colorbar's blocks after palload MINE.PAL");
    ExpectColorbarBlocks(Dump(), row, column, file_colors);
  }

  ASSERT_EQ(machine_.Ask("start paledit").compare(0, 8, "started "), 0);
  ASSERT_TRUE(WaitForText(kTitleRow, kTitleColumn, "Color (0) Black"));
  {
    SCOPED_TRACE("paledit after palload");
    ExpectColorBar(Dump(), file_colors, 0);
  }
  ASSERT_TRUE(Press({"f10"}));
  EXPECT_EQ(machine_.Ask("wait"), "exit 0");

  // Another user, to whom the console refuses its colour map: paledit sets the colours with
  // the console's escape instead, they show at once and stay for the next program.
  ASSERT_EQ(machine_.Ask("stranger paledit").compare(0, 8, "started "), 0);
  ASSERT_TRUE(WaitForText(kTitleRow, kTitleColumn, "Color (0) Black"));
  std::vector<Rgb6> edited = file_colors;
  ++edited[1].blue;
  ASSERT_TRUE(Press({"delete", "down", "down", "left"}));
  ASSERT_TRUE(WaitForText(kSliderRows[2], kValueColumn, std::to_string(edited[1].blue)));
  {
    SCOPED_TRACE("paledit by the console's escape, colour 1 one step more blue");
    ExpectColorBar(Dump(), edited, 1);
  }
  ASSERT_TRUE(Press({"f10"}));
  EXPECT_EQ(machine_.Ask("wait"), "exit 0");
  ASSERT_EQ(machine_.Ask("run colorbar"), "exit 0");
  ASSERT_TRUE(FindColorbar(&row, &column));
  {
    SCOPED_TRACE("colorbar after paledit by the console's escape");
    ExpectColorbarBlocks(Dump(), row, column, edited);
  }

  // The escape changed this console's colours only, not the map the console gives out: the
  // next paledit of the same user starts from the map, and shows what its sliders say.
  ASSERT_EQ(machine_.Ask("stranger paledit").compare(0, 8, "started "), 0);
  ASSERT_TRUE(WaitForText(kTitleRow, kTitleColumn, "Color (0) Black"));
  ASSERT_TRUE(Press({"delete"}));
  ASSERT_TRUE(WaitForText(kTitleRow, kTitleColumn, "Color (1) Blue"));
  EXPECT_EQ(SliderValues(), file_colors[1]);
  {
    SCOPED_TRACE("the next paledit by the console's escape");
    ExpectColorBar(Dump(), file_colors, 1);
  }
  ASSERT_TRUE(Press({"f10"}));
  EXPECT_EQ(machine_.Ask("wait"), "exit 0");
}

// palload --install on the console: the palette is set now, its setvtrgb file written in the
// home, and the lines that give it to the console at every boot are on the screen.
TEST_F(ConsoleTest, PalloadInstallSetsThePaletteNowAndShowsTheBootLines) {
  std::string hex;
  for (unsigned char byte : palload_test::TestPaletteFile()) {
    char digits[3];
    snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  ASSERT_EQ(machine_.Ask("put MINE.PAL " + hex), "ok");
  ASSERT_EQ(machine_.Ask("run palload --install MINE.PAL"), "exit 0");
  std::string screen;
  for (int row = 0; row < 25; ++row) screen += machine_.Row(row) + "\n";
  EXPECT_NE(screen.find("installed the palette for console"), std::string::npos) << screen;
  EXPECT_NE(screen.find("vt.default_red="), std::string::npos) << screen;
  EXPECT_NE(screen.find("setvtrgb"), std::string::npos) << screen;
  EXPECT_NE(screen.find("palload --uninstall console"), std::string::npos) << screen;
  EXPECT_EQ(machine_.Ask("run busybox test -s /work/.config/palload/console.vtrgb"), "exit 0");

  ASSERT_EQ(machine_.Ask("run colorbar"), "exit 0");
  int row, column;
  ASSERT_TRUE(FindColorbar(&row, &column));
  ExpectColorbarBlocks(Dump(), row, column, FileColors());

  ASSERT_EQ(machine_.Ask("run palload --uninstall"), "exit 0");
  EXPECT_NE(machine_.Ask("run busybox test -e /work/.config/palload/console.vtrgb"), "exit 0");
}

// palload --all on the console: the console it is logged in on is one of the user's
// terminals, set with the console's own escape; to another user it is not, and is left alone.
TEST_F(ConsoleTest, PalloadAllSetsTheConsoleOfItsUserAlone) {
  std::string hex;
  for (unsigned char byte : palload_test::TestPaletteFile()) {
    char digits[3];
    snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  ASSERT_EQ(machine_.Ask("put MINE.PAL " + hex), "ok");
  ASSERT_EQ(machine_.Ask("stranger palload --all MINE.PAL").compare(0, 8, "started "), 0);
  EXPECT_EQ(machine_.Ask("wait"), "exit 1") << "another user has no terminal to set here";
  ASSERT_EQ(machine_.Ask("run colorbar"), "exit 0");
  int row, column;
  ASSERT_TRUE(FindColorbar(&row, &column));
  {
    SCOPED_TRACE("after another user's palload --all");
    ExpectColorbarBlocks(Dump(), row, column, StartColors());
  }
  EXPECT_EQ(machine_.Ask("capture palload --all MINE.PAL"),
            "captured 0 palload: set in 1 terminal");
  ASSERT_EQ(machine_.Ask("run colorbar"), "exit 0");
  ASSERT_TRUE(FindColorbar(&row, &column));
  {
    SCOPED_TRACE("after the console's own user's palload --all");
    ExpectColorbarBlocks(Dump(), row, column, FileColors());
  }
}

// A machine booted with the kernel arguments that palload --export linux-cmdline writes for the
// test palette file: the console shows the file's colours from boot, before any program has
// set one; and palload --export with no file, on the console, reads them back from its
// colour map.
class ConsoleBootedWithAPalette : public ConsoleTest {
 protected:
  std::string KernelArguments() override {
    palload_test::Folder folder;
    std::string file = folder.Put("MINE.PAL", palload_test::TestPaletteFile());
    palload_test::Ran ran =
        palload_test::RunProgram({PALLOAD_BINARY, "--export", "linux-cmdline", file});
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_FALSE(ran.out.empty());
    if (ran.code != 0 || ran.out.empty()) ADD_FAILURE() << "no kernel arguments";
    arguments_ = ran.out;
    if (!arguments_.empty() && arguments_.back() == '\n') arguments_.pop_back();
    return arguments_;
  }
  std::string arguments_;
};

TEST_F(ConsoleBootedWithAPalette, ShowsItFromBootAndPalloadReadsItBack) {
  ASSERT_EQ(machine_.Ask("run colorbar"), "exit 0");
  int row, column;
  ASSERT_TRUE(FindColorbar(&row, &column));
  ExpectColorbarBlocks(Dump(), row, column, FileColors());
  EXPECT_EQ(machine_.Ask("capture palload --export linux-cmdline"), "captured 0 " + arguments_);
}

}  // namespace
