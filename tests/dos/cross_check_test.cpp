// The real PALEDIT.COM in DOSBox against the same program on the virtual PC: a key script
// run on both must leave the same screen cells, palette registers, DAC registers, cursor and
// blink switch, and end the same way.
#include <gtest/gtest.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "dos/dosbox_run.h"
#include "dos/error_window_demo.h"
#include "platform/model/vga_model.h"
#include "platform/virtual/virtual_machine.h"

namespace {

using dostest::VgaDump;
using platform::Keystroke;

constexpr Keystroke Extended(uint8_t scan_code) { return static_cast<Keystroke>(scan_code << 8); }
constexpr Keystroke kF10 = Extended(0x44), kUp = Extended(0x48), kPgUp = Extended(0x49),
                    kLeft = Extended(0x4B), kRight = Extended(0x4D), kDown = Extended(0x50),
                    kPgDn = Extended(0x51), kIns = Extended(0x52), kDel = Extended(0x53),
                    kCtrlLeft = Extended(0x73), kCtrlRight = Extended(0x74);
constexpr Keystroke kF1 = Extended(0x3B), kF7 = Extended(0x41), kF8 = Extended(0x42),
                    kF9 = Extended(0x43), kAltG = Extended(0x22), kAltC = Extended(0x2E),
                    kAltU = Extended(0x16), kAltE = Extended(0x12), kAltK = Extended(0x25), kAltP = Extended(0x19);
constexpr Keystroke kEnter = 0x1C0D, kEscape = 0x011B;
constexpr Keystroke kCtrlBreakWord = platform::kCtrlBreak;
constexpr Keystroke kLetterX = 0x2D78;
// Second keys as the keyboard BIOS reports them: the key's scan code, the character.
constexpr Keystroke kAltD = Extended(0x20), kLetterD = 0x2064;
constexpr Keystroke kAltA = Extended(0x1E), kLetterA = 0x1E61, kTab = 0x0F09, kShiftTab = 0x0F00;
constexpr Keystroke kAltL = Extended(0x26), kLetterL = 0x266C, kAltJ = Extended(0x24),
                    kLetterJ = 0x246A;
constexpr Keystroke kLetterG = 0x2267, kLetterU = 0x1675, kLetterH = 0x2368, kLetterQ = 0x1071,
                    kDigit9 = 0x0A39, kLetterI = 0x1769;

// The mouse at a cell of the screen, 1-based as the texts below count.
platform::MouseReport Mouse(platform::MouseAction action, int row, int column,
                            uint8_t button = platform::kLeftButton) {
  return {action, button, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1)};
}
platform::MouseReport Press(int row, int column, uint8_t button = platform::kLeftButton) {
  return Mouse(platform::MouseAction::kPress, row, column, button);
}
platform::MouseReport Release(int row, int column, uint8_t button = platform::kLeftButton) {
  return Mouse(platform::MouseAction::kRelease, row, column, button);
}
platform::MouseReport Drag(int row, int column) {
  return Mouse(platform::MouseAction::kDrag, row, column);
}

// What another program left behind: palette register 6 (brown, DAC 20 by default) pointed at
// DAC register 6, which holds this colour.
constexpr uint8_t kPresetRed = 50, kPresetGreen = 10, kPresetBlue = 33;

struct Text {
  int row, column;  // 1-based
  const char* text;
};

enum class Program { kPaledit, kErrorWindow };

struct Script {
  const char* name;
  Program program;
  std::vector<Keystroke> type_ahead;  // already in the BIOS buffer when the program starts
  std::vector<virtual_pc::UserInput> keys;  // typed one at a time while the program waits,
                                            // and the mouse used
  bool preset_palette;
  int exit_code;  // -1: the program is still waiting for a key when the keys run out
  std::vector<Text> dos_screen_shows;
  bool sounds_tone = false;  // the speaker on during a wait of at least 200 ms
  bool waits_for_the_mouse = false;  // at the end: the mouse's pointer shows while it waits
};

const Script kScripts[] = {
    {"StartUp", Program::kPaledit, {}, {}, false, -1, {{16, 73, "0  "}}},
    // Black: red 0 -> 63 -> 0 -> 2, Up wraps to blue 0 -> 63, green 1, then all three
    // together, blue wrapping 63 -> 0 and back.
    {"ComponentKeysWrapBothWays",
     Program::kPaledit,
     {},
     {kRight, kLeft, kLeft, kLeft, kUp, kRight, kDown, kDown, kLeft, kPgUp, kPgDn, kPgDn},
     false,
     -1,
     {{16, 73, "1  "}, {18, 73, "0  "}, {20, 73, "62 "}}},
    // Ins wraps from Black to White, whose red wraps 63 -> 0; then on to Yellow, round to
    // Black and up to Brown, and its green.
    {"ColourKeysWrapBothWays",
     Program::kPaledit,
     {},
     {kIns, kLeft, kCtrlLeft, kPgUp, kDel, kDel, kCtrlRight, kDown, kRight, kCtrlRight, kCtrlRight,
      kDel, kDel, kCtrlRight, kLeft},
     false,
     -1,
     {{8, 31, "Color (6) Brown"}}},
    {"F10EndsWithTheEditedPalette",
     Program::kPaledit,
     {},
     {kRight, kDel, kPgDn, kUp, kLeft, kF10},
     false,
     0,
     {}},
    {"CtrlBreakWordEnds",
     Program::kPaledit,
     {},
     {kRight, kCtrlBreakWord},
     false,
     255,
     {{2, 1, "^C"}}},
    {"CtrlBreakFlagEnds",
     Program::kPaledit,
     {},
     {kRight, dostest::kBreakFlagOnly},
     false,
     255,
     {{2, 1, "^C"}}},
    {"KeysTypedAheadAreDiscarded",
     Program::kPaledit,
     {kDel, kDel, kRight},
     {},
     false,
     -1,
     {{8, 31, "Color (0)"}}},
    {"PaletteComesFromTheVideoBios",
     Program::kPaledit,
     {},
     {kDel, kDel, kDel, kDel, kDel, kDel},
     true,
     -1,
     {{16, 73, "50 "}, {18, 73, "10 "}, {20, 73, "33 "}}},
    // The video BIOS's own grey sum is the reference for the virtual one. Blue with red 3
    // and cyan with blue 43 are where a plain 30/59/11 weighting would be one off.
    {"GreyConversionMatchesTheVideoBios",
     Program::kPaledit,
     {},
     {kDel, kLeft, kLeft, kLeft, kDel, kDel, kUp, kLeft, kAltG},
     true,
     -1,
     {}},
    {"GreyPaletteFromTheList", Program::kPaledit, {}, {kLeft, kF8, kEnter}, false, -1, {}},
    {"DefaultPaletteOverAMovedRegister", Program::kPaledit, {}, {kF7}, true, -1, {}},
    // Undo keeps its steps outside the program's segment, in memory DOS hands out.
    {"UndoAfterSliderSteps",
     Program::kPaledit,
     {},
     {kDel, kLeft, kDown, kPgUp, kDel, kRight, kAltU, kAltU},
     false,
     -1,
     {{8, 31, "Color (1) Blue"}, {16, 73, "1  "}, {18, 73, "0  "}, {20, 73, "42 "}}},
    {"RedoAfterUndo",
     Program::kPaledit,
     {},
     {kDel, kLeft, kPgUp, kAltU, kAltU, kAltE, kF7, kAltU},
     false,
     -1,
     {{16, 73, "1  "}, {20, 73, "42 "}}},
    // The ratios in integers: the 64-bit products of a 16-bit program among them. Edited on
    // the page, with undo and redo by both keys, then a colour picked by its row's number.
    {"ContrastPage",
     Program::kPaledit,
     {},
     {kDel, kLeft, kPgDn, kAltK, kIns, kDown, kLeft, kLeft, kPgUp, kAltU, kLetterU, kAltE,
      kCtrlRight, Press(12, 8), Release(12, 8)},
     false,
     -1,
     {{3, 72, " 20"}, {4, 11, "  15"}, {24, 2, "Color 9 LtBlue"}}},
    // Alt-A raises blue on black in OKLCH's integers; then light grey on white, chosen with
    // Shift-Tab, by its second key; red on light blue cannot be raised and says so.
    {"ContrastPageRaisedPairs",
     Program::kPaledit,
     {},
     {kAltK, kDel, kAltA, kDel, kDel, kDel, kDel, kDel, kDel, kShiftTab, kLetterA},
     false,
     -1,
     {{23, 2, "Pair   7 on  15"}}},
    {"ContrastPageCannotRaise",
     Program::kPaledit,
     {},
     {kAltK, kDel, kDel, kDel, kDel, kTab, kTab, kTab, kTab, kTab, kTab, kTab, kTab, kTab, kAltA},
     false,
     -1,
     {{23, 2, "Pair   4 on   9"}, {14, 19, "No lightness of this hue reaches 4.5:1."}},
     true},
    // The sliders as lightness, chroma and hue: light blue lighter, its hue turned, PageUp;
    // light red's chroma pushed past the screen's most; then back to red, green and blue.
    {"LchSliders",
     Program::kPaledit,
     {},
     {kDel, kDel, kDel, kDel, kDel, kDel, kDel, kDel, kDel, kAltL, kLeft, kLeft, kDown, kDown,
      kRight, kPgUp},
     false,
     -1,
     {{16, 4, " L "}, {18, 4, " C "}, {20, 4, " H "}}},
    {"LchSlidersChromaBeyondTheScreen",
     Program::kPaledit,
     {},
     {kIns, kIns, kIns, kIns, kLetterL, kDown, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft,
      kLeft, kLeft, kLeft, kLeft, kLeft, kLetterL},
     false,
     -1,
     {{8, 31, "Color (12) LtRed"}, {16, 4, " R "}}},
    // Colours 1..15 lighter, richer and turned in the window; then closed, one step undone.
    {"AdjustAllWindow",
     Program::kPaledit,
     {},
     {kAltJ, kRight, kDown, kRight, kDown, kLeft},
     false,
     -1,
     {{9, 31, " Adjust colors 1-15 "}}},
    {"AdjustAllClosed",
     Program::kPaledit,
     {},
     {kLetterJ, kRight, kRight, kUp, kLeft, kEscape, kAltU},
     false,
     -1,
     {{8, 31, "Color (0) Black"}}},
    // The right button leaves, and the main screen shows the selection made on the page.
    {"ContrastPageClosed",
     Program::kPaledit,
     {},
     {kAltK, kLetterX, kDel, kLeft, Press(10, 40, platform::kRightButton)},
     false,
     -1,
     {{8, 31, "Color (1) Blue"}, {16, 73, "1  "}}},
    {"PreviewPage",
     Program::kPaledit,
     {},
     {kAltP, kDel, kLeft, kDown, kPgUp, kAltU},
     false,
     -1,
     {{24, 2, "Color 1 Blue"}}},
    // The colour-vision simulation: the DAC holds blue and the rest as protanopia sees them,
    // then as tritanopia does, after an edit made while it is on; on the contrast page the
    // ratios of deuteranopia; Escape gives the DAC the edited colours back.
    {"PreviewPageProtanopia",
     Program::kPaledit,
     {},
     {kAltP, kDel, kLeft, kLetterD},
     false,
     -1,
     {{24, 42, "Protanopia view"}}},
    {"PreviewPageTritanopiaEdited",
     Program::kPaledit,
     {},
     {kAltP, kLetterD, kAltD, kLetterD, kDel, kPgUp},
     false,
     -1,
     {{24, 42, "Tritanopia view"}}},
    {"ContrastPageDeuteranopia",
     Program::kPaledit,
     {},
     {kAltK, kLetterD, kLetterD},
     false,
     -1,
     {{24, 42, "Deuteranopia view"}}},
    {"ColorVisionClosed",
     Program::kPaledit,
     {},
     {kAltP, kDel, kLetterD, kLeft, kEscape},
     false,
     -1,
     {{8, 31, "Color (1) Blue"}}},
    {"PreviewPageClosed",
     Program::kPaledit,
     {},
     {kAltP, kIns, kPgDn, kUp, kEscape},
     false,
     -1,
     {{8, 31, "Color (15) White"}, {16, 73, "62 "}}},
    {"HelpFirstPage", Program::kPaledit, {}, {kF1}, false, -1, {{3, 37, " HELP "}}},
    {"HelpSecondPage", Program::kPaledit, {}, {kF1, kLetterX}, false, -1, {}},
    {"HelpThirdPage",
     Program::kPaledit,
     {},
     {kLetterH, kLetterX, kLetterX},
     false,
     -1,
     {{5, 8, "ALT-H  Help"}, {19, 8, "    1..9, 0"}}},
    {"HelpFourthPage",
     Program::kPaledit,
     {},
     {kF1, kLetterX, kLetterX, kLetterX},
     false,
     -1,
     {{5, 8, "ALT-L  L C H"}, {21, 8, "    In ALT-J"}}},
    {"HelpClosed",
     Program::kPaledit,
     {},
     {kF1, kLetterX, kLetterX, kLetterX, kLetterX, kLeft},
     false,
     -1,
     {}},
    // The second keys: g turns the colours grey, u takes it back, 9 is the ASCII chart, q quits.
    {"SecondKeys",
     Program::kPaledit,
     {},
     {kLeft, kLetterG, kDel, kLetterU, kDigit9},
     false,
     -1,
     {{3, 34, " ASCII Chart "}}},
    {"SecondKeyQuits", Program::kPaledit, {}, {kLeft, kLetterQ}, false, 0, {}},
    // The install of the Linux program is not here: the window says so, with its tone.
    {"InstallKeySaysThereIsNone",
     Program::kPaledit,
     {},
     {kLeft, kLetterI},
     false,
     -1,
     {{12, 15, "No install on DOS: F3's .COM file sets the palette"}},
     true},
    {"AsciiControlPage", Program::kPaledit, {}, {kF9}, false, -1, {}},
    {"AsciiFirstCharacterPage", Program::kPaledit, {}, {kF9, kLetterX}, false, -1, {}},
    {"AsciiFourthCharacterPage",
     Program::kPaledit,
     {},
     {kF9, kLetterX, kLetterX, kLetterX, kLetterX},
     false,
     -1,
     {}},
    {"AsciiClosed", Program::kPaledit, {}, {kF9, kLetterX, kEscape}, false, -1, {}},
    {"ColorChartFirstPage", Program::kPaledit, {}, {kAltC}, false, -1, {}},
    {"ColorChartLastPage",
     Program::kPaledit,
     {},
     {kAltC, kLetterX, kLetterX, kLetterX, kLetterX, kLetterX, kLetterX, kLetterX, kLetterX,
      kLetterX, kLetterX, kLetterX, kLetterX, kLetterX, kLetterX, kLetterX},
     false,
     -1,
     {}},
    {"ColorChartClosed", Program::kPaledit, {}, {kAltC, kLetterX, kEscape}, false, -1, {}},
    // The window sounds its tone (a 200 ms wait) and waits; a key gives the screen back.
    {"ErrorWindowWaitsForAKey",
     Program::kErrorWindow,
     {},
     {},
     false,
     -1,
     {{10, 10, "\xD5\xCD\xCD"}, {12, 28, "Unable to open NOFILE.PAL"}},
     true},
    // The mouse, moved by RUNKEYS.COM's driver: colour 4's block, a drag on red let go at
    // value 31, a click on green's letter, then Left.
    {"MouseOnTheMainScreen",
     Program::kPaledit,
     {},
     {Press(5, 25), Release(5, 25), Press(16, 61), Drag(16, 51), Drag(16, 40), Release(16, 40),
      Press(18, 5), Release(18, 5), kLeft},
     false,
     -1,
     {{8, 31, "Color (4) Red"}, {16, 73, "31 "}, {18, 73, "1  "}},
     false,
     true},
    // Gray3 clicked, then clicked again on its line; the ASCII chart's page turned by a click
    // and left by the right button; help's second page.
    {"MouseInTheListAndThePages",
     Program::kPaledit,
     {},
     {kF8, Press(11, 30), Release(11, 30), Press(11, 40), Release(11, 40), kF9, Press(10, 10),
      Release(10, 10), Press(10, 10, platform::kRightButton),
      Release(10, 10, platform::kRightButton), kF1, Press(10, 10), Release(10, 10)},
     false,
     -1,
     {},
     false,
     true},
    // F10 by a click on the legend: the pointer hidden before the program leaves.
    {"MouseQuitsByTheLegend",
     Program::kPaledit,
     {},
     {Press(24, 10), Release(24, 10), kEscape, Press(23, 72)},
     false,
     0,
     {}},
    // The wheel over the red slider: two steps up, one down; then over the F8 list, which it
    // scrolls.
    {"MouseWheelOnASliderAndAList",
     Program::kPaledit,
     {},
     {Mouse(platform::MouseAction::kWheelUp, 16, 40),
      Mouse(platform::MouseAction::kWheelUp, 16, 40),
      Mouse(platform::MouseAction::kWheelDown, 16, 40), kF8,
      Mouse(platform::MouseAction::kWheelDown, 11, 30)},
     false,
     -1,
     {{16, 73, "1  "}},
     false,
     true},
    // A click beside the file name dialog cancels it; Left then acts on the main screen.
    {"MouseLeavesTheSaveDialog",
     Program::kPaledit,
     {},
     {Extended(0x3C), 0x1E41, Press(3, 3), Release(3, 3), kLeft},
     false,
     -1,
     {{16, 73, "1  "}},
     false,
     true},
    {"ErrorWindowGivesTheScreenBack",
     Program::kErrorWindow,
     {},
     {kLetterX},
     false,
     kErrorWindowDemoResult,
     {},
     true},
};

// Names the script in test output, instead of its bytes.
void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }

std::string HexDigits(unsigned value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 15];
  return text;
}
std::string Hex4(unsigned value) { return HexDigits(value, 4) + "h"; }

std::string ScreenText(const platform::Cell (&screen)[25][80]) {
  std::string text;
  for (const auto& row : screen) {
    for (platform::Cell cell : row) {
      uint8_t c = platform::CellCharacter(cell);
      text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
    }
    text += "\n";
  }
  return text;
}

::testing::AssertionResult SameScreen(const VgaDump& dos, const virtual_pc::Machine& pc) {
  std::ostringstream differences;
  int count = 0;
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      if (dos.screen[row][column] == pc.screen[row][column]) continue;
      if (++count <= 8) {
        differences << "  row " << row + 1 << " column " << column + 1 << ": DOSBox "
                    << Hex4(dos.screen[row][column]) << ", virtual " << Hex4(pc.screen[row][column])
                    << "\n";
      }
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " cells differ:\n"
                                       << differences.str() << "DOSBox:\n"
                                       << ScreenText(dos.screen) << "virtual:\n"
                                       << ScreenText(pc.screen);
}

::testing::AssertionResult SamePalette(const VgaDump& dos, const platform::VgaModel& vga) {
  std::ostringstream differences;
  for (int i = 0; i < 16; ++i) {
    if (dos.palette[i] != vga.palette_register[i]) {
      differences << "  palette register " << i << ": DOSBox " << int{dos.palette[i]}
                  << ", virtual " << int{vga.palette_register[i]} << "\n";
    }
  }
  for (int reg = 0; reg < 256; ++reg) {
    platform::Rgb6 shown{dos.dac[reg][0], dos.dac[reg][1], dos.dac[reg][2]};
    if (shown != vga.dac[reg]) {
      differences << "  DAC " << reg << ": DOSBox " << int{shown.red} << "," << int{shown.green}
                  << "," << int{shown.blue} << ", virtual " << int{vga.dac[reg].red} << ","
                  << int{vga.dac[reg].green} << "," << int{vga.dac[reg].blue} << "\n";
    }
  }
  if (differences.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n" << differences.str();
}

// The script as RUNKEYS.COM takes it: keys as they are, and for each mouse report the state of
// the mouse it comes from, which the program's driver calls turn back into that report.
std::vector<Keystroke> DosScript(const std::vector<virtual_pc::UserInput>& inputs) {
  static const uint16_t kButtonBit[3] = {1, 4, 2};  // left, middle, right
  std::vector<Keystroke> words;
  uint16_t buttons = 0;
  for (const virtual_pc::UserInput& input : inputs) {
    if (!input.is_mouse) {
      words.push_back(input.key);
      continue;
    }
    const platform::MouseReport& mouse = input.mouse;
    if (mouse.action == platform::MouseAction::kPress) buttons |= kButtonBit[mouse.button];
    if (mouse.action == platform::MouseAction::kRelease) buttons &= ~kButtonBit[mouse.button];
    // The wheel's step in the high byte, as the driver's BH counts it: downward positive.
    uint16_t wheel = mouse.action == platform::MouseAction::kWheelUp     ? 0xFF00
                     : mouse.action == platform::MouseAction::kWheelDown ? 0x0100
                                                                         : 0;
    words.insert(words.end(),
                 {dostest::kMouseState, static_cast<Keystroke>(buttons | wheel), mouse.row,
                  mouse.column});
  }
  return words;
}

class CrossCheck : public ::testing::TestWithParam<Script> {};

TEST_P(CrossCheck, DosboxShowsWhatTheVirtualPcShows) {
  const Script& script = GetParam();

  virtual_pc::Machine& pc = virtual_pc::machine();
  pc.Reset();
  dostest::DosRun dos_run;
  dos_run.program = script.program == Program::kPaledit ? "PALEDIT.COM" : "ERRWIN.COM";
  if (script.preset_palette) {
    pc.vga.WritePaletteRegister(6, 6);
    pc.vga.WriteDac(6, kPresetRed, kPresetGreen, kPresetBlue);
    dos_run.before.push_back("SETPAL.COM 06 06 " + HexDigits(kPresetRed, 2) + " " +
                             HexDigits(kPresetGreen, 2) + " " + HexDigits(kPresetBlue, 2));
  }
  pc.type_ahead.assign(script.type_ahead.begin(), script.type_ahead.end());
  for (const virtual_pc::UserInput& input : script.keys) {
    if (input.is_mouse) {
      pc.arrivals.push_back({input});
    } else {
      pc.arrivals.push_back({input.key == dostest::kBreakFlagOnly ? platform::kCtrlBreak : input.key});
    }
  }
  virtual_pc::RunResult virtual_result =
      script.program == Program::kPaledit
          ? virtual_pc::RunProgram()
          : virtual_pc::Run([] { platform::Exit(static_cast<uint8_t>(ErrorWindowDemo())); });
  dos_run.type_ahead = script.type_ahead;
  dos_run.keys = DosScript(script.keys);

  VgaDump dos;
  std::string error;
  ASSERT_TRUE(dostest::RunInDosbox(dos_run, &dos, &error)) << error;

  bool ends = script.exit_code >= 0;
  ASSERT_EQ(virtual_result.exited, ends);
  ASSERT_EQ(dos.kind, ends ? VgaDump::kEnded : VgaDump::kWaiting);
  if (ends) {
    EXPECT_EQ(virtual_result.exit_code, script.exit_code);
    EXPECT_EQ(dos.exit_code, script.exit_code);
    EXPECT_EQ(dos.exit_type, 0) << "DOS ended the program itself (1: Ctrl-C)";
  }
  EXPECT_EQ(dos.video_mode, 3);
  EXPECT_TRUE(SameScreen(dos, pc));
  EXPECT_TRUE(SamePalette(dos, pc.vga));
  EXPECT_EQ(dos.Blinking(), pc.vga.blinking);
  EXPECT_EQ(dos.cursor_row, pc.cursor_row);
  EXPECT_EQ(dos.cursor_column, pc.cursor_column);
  EXPECT_EQ(dos.cursor_start_line, pc.cursor_start_line);
  EXPECT_EQ(dos.cursor_end_line, pc.cursor_end_line);
  EXPECT_FALSE(VgaDump::Sounding(dos.port61_end)) << "the speaker is left on";
  // Hidden once the program has ended.
  if (ends || script.waits_for_the_mouse) {
    EXPECT_EQ(dos.pointer_shown, script.waits_for_the_mouse) << "the mouse pointer";
  }
  if (script.sounds_tone) {
    EXPECT_TRUE(VgaDump::Sounding(dos.port61_waiting)) << "the speaker is off during the wait";
    EXPECT_GE(dos.ticks, 3) << "a 200 ms tone lasts 3.6 timer ticks";
  } else {
    EXPECT_EQ(dos.port61_waiting, 0xFF) << "a wait where none belongs";
  }
  for (const Text& shown : script.dos_screen_shows) {
    EXPECT_EQ(dos.TextAt(shown.row, shown.column, static_cast<int>(strlen(shown.text))), shown.text)
        << "row " << shown.row << " column " << shown.column;
  }
  if (script.program == Program::kPaledit && script.exit_code == 0) {
    // F10 leaves DOS a blank screen in light grey on black, a visible cursor, blinking on.
    int blank_cells = 0;
    for (const auto& row : dos.screen) {
      for (platform::Cell cell : row) blank_cells += cell == platform::MakeCell(' ', 0x07);
    }
    EXPECT_EQ(blank_cells, platform::kScreenRows * platform::kScreenColumns);
    EXPECT_EQ(dos.cursor_start_line & 0x20, 0);
    EXPECT_TRUE(dos.Blinking());
  }
}

INSTANTIATE_TEST_SUITE_P(KeyScripts, CrossCheck, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<Script>& info) {
                           return std::string(info.param.name);
                         });

// DOSBox's video BIOS, freshly booted into mode 3, against the virtual PC's start.
TEST(DosboxBios, LeavesTheStateTheVirtualVgaStartsIn) {
  VgaDump dos;
  std::string error;
  ASSERT_TRUE(dostest::RunInDosbox(dostest::DosRun{}, &dos, &error)) << error;
  platform::VgaModel vga;
  vga.Reset();
  EXPECT_EQ(dos.video_mode, 3);
  EXPECT_TRUE(SamePalette(dos, vga));
  EXPECT_EQ(dos.video_display_data, vga.video_display_data);
  EXPECT_EQ(dos.Blinking(), vga.blinking);
}

// A disk error (no disk in the drive) must come back to the program as a failed call, for
// its error window, not as DOS's own question over the screen.
TEST(DosStartUp, DiskErrorsFailTheCall) {
  dostest::DosRun run;
  run.program = "CRITERR.COM";
  VgaDump dos;
  std::string error;
  ASSERT_TRUE(dostest::RunInDosbox(run, &dos, &error)) << error;
  EXPECT_EQ(dos.kind, VgaDump::kEnded);
  EXPECT_EQ(dos.exit_code, 3);
}

}  // namespace
