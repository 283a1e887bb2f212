// The real paledit binary on a pseudo-terminal read by libvterm, held against the same program
// run on the virtual PC: what an xterm user sees must be what the VGA would show.
#include <ctype.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <sys/prctl.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal/codec/cp437.h"
#include "platform/terminal/codec/key_decoder.h"
#include "platform/terminal/codec/sequences.h"
#include "pty/paledit_screen.h"
#include "pty/temp_folder.h"
#include "virtual/virtual_fixture.h"

namespace {

constexpr int kTimeoutMs = 3000;

// One key as xterm sends it and as the BIOS reports it.
struct Key {
  const char* name;
  std::string bytes;
  platform::Keystroke bios;
};
const Key kLeft{"Left", "\x1b[D", keys::kLeft};
const Key kRight{"Right", "\x1b[C", keys::kRight};
const Key kUp{"Up", "\x1b[A", keys::kUp};
const Key kDown{"Down", "\x1b[B", keys::kDown};
const Key kPgUp{"PgUp", "\x1b[5~", keys::kPgUp};
const Key kPgDn{"PgDn", "\x1b[6~", keys::kPgDn};
const Key kIns{"Ins", "\x1b[2~", keys::kIns};
const Key kDel{"Del", "\x1b[3~", keys::kDel};
const Key kCtrlLeft{"Ctrl-Left", "\x1b[1;5D", keys::kCtrlLeft};
const Key kCtrlRight{"Ctrl-Right", "\x1b[1;5C", keys::kCtrlRight};
const Key kF1{"F1", "\x1bOP", keys::kF1};
const Key kF2{"F2", "\x1bOQ", keys::Extended(0x3C)};
const Key kF4{"F4", "\x1bOS", keys::Extended(0x3E)};
const Key kF5{"F5", "\x1b[15~", keys::Extended(0x3F)};
const Key kF8{"F8", "\x1b[19~", keys::Extended(0x42)};
const Key kF6{"F6", "\x1b[17~", keys::Extended(0x40)};
const Key kF9{"F9", "\x1b[20~", keys::Extended(0x43)};
const Key kF10{"F10", "\x1b[21~", keys::kF10};
const Key kAltC{"Alt-C", "\033c", keys::Extended(0x2E)};
const Key kAltK{"Alt-K", "\033k", keys::Extended(0x25)};
const Key kAltP{"Alt-P", "\033p", keys::Extended(0x19)};
const Key kAltU{"Alt-U", "\033u", keys::Extended(0x16)};
const Key kEnter{"Enter", "\r", keys::kEnter};
const Key kEscape{"Esc", "\x1b", keys::kEscape};
const Key kCtrlC{"Ctrl-C", "\x03", platform::kCtrlBreak};

std::vector<Key> Repeat(const Key& key, int times) { return std::vector<Key>(times, key); }
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using ptytest::ModesAsAtStart;
using ptytest::ToTerminal;
// A terminal's 8-bit component as the nearest 6-bit DAC value.
uint8_t To6(uint8_t value) { return static_cast<uint8_t>(lround(value * 63.0 / 255.0)); }


std::string Hex(uint32_t value) {
  std::ostringstream text;
  text << std::hex << "U+" << value;
  return text.str();
}

// How the terminal is meant to show a text colour: by its ANSI slot, whose colour the program
// sets, or (when the palette cannot be set) by the colour itself, exactly or the nearest of
// the 256-colour table.
enum class Colouring { kSlot, kTrueColor, kColor256 };

// `reported`: the colours the terminal answered at start, by ANSI slot, or nullptr. Drawn in
// direct colour, a colour as it was then is the terminal's own, to the bit.
std::string ColourDifference(const ptytest::CellColor& shown, int vga_color,
                             const virtual_pc::Machine& pc, Colouring colouring,
                             const ptytest::Palette* reported) {
  std::ostringstream text;
  if (colouring == Colouring::kSlot) {
    if (shown.kind == ptytest::ColorKind::kIndexed &&
        shown.index == platform::AnsiSlot(vga_color)) {
      return "";
    }
    text << "index " << shown.index << ", expected " << platform::AnsiSlot(vga_color);
    return text.str();
  }
  ptytest::Rgb expected = ToTerminal(pc.vga.ShownColor(vga_color));
  if (reported != nullptr) {
    ptytest::Rgb own = (*reported)[platform::AnsiSlot(vga_color)];
    platform::Rgb6 own6{To6(own.r), To6(own.g), To6(own.b)};
    if (own6 == pc.vga.ShownColor(vga_color)) expected = own;
  }
  if (colouring == Colouring::kTrueColor) {
    if (shown.kind == ptytest::ColorKind::kRgb && shown.rgb == expected) return "";
  } else {
    // The 256-colour cube's levels lie at most 48 apart from any component between them.
    auto near = [](int a, int b) { return a - b <= 48 && b - a <= 48; };
    if (shown.kind == ptytest::ColorKind::kIndexed && shown.index >= 16 &&
        near(shown.rgb.r, expected.r) && near(shown.rgb.g, expected.g) &&
        near(shown.rgb.b, expected.b)) {
      return "";
    }
  }
  text << "index " << shown.index << " showing " << shown.rgb << " for colour " << vga_color
       << ", expected " << expected;
  return text.str();
}

// Where the terminal's screen, cursor or palette differs from the virtual PC's, or "". Cells
// are compared as they look: a blank shows only its background, and a full block that does
// not blink is its colour over the whole cell, which the terminal draws as a blank in it. A
// terminal of 24 rows shows the screen without its last row.
std::string Difference(const ptytest::PtyTerminal& terminal, const virtual_pc::Machine& pc,
                       Colouring colouring, const ptytest::Palette* reported) {
  for (int row = 0; row < std::min(terminal.rows(), platform::kScreenRows); ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      platform::Cell cell = pc.screen[row][column];
      uint8_t attr = platform::CellAttribute(cell);
      bool blinks = (attr & 0x80) != 0 && pc.vga.blinking;
      int foreground = attr & 0x0F;
      int background = pc.vga.blinking ? (attr >> 4) & 7 : attr >> 4;
      ptytest::Cell shown = terminal.CellAt(row, column);
      std::string where = "row " + std::to_string(row) + " column " + std::to_string(column);
      uint32_t glyph = term::Cp437ToUnicode(platform::CellCharacter(cell));
      if (pc.own_colors[row][column]) {
        // In the terminal's own text and background colours, a block as its glyph.
        if (static_cast<uint32_t>(shown.glyph) != glyph) {
          return where + ": glyph " + Hex(shown.glyph) + ", expected " + Hex(glyph);
        }
        bool own_fore = glyph == U' ' || shown.fg.kind == ptytest::ColorKind::kDefault;
        if (!own_fore || shown.bg.kind != ptytest::ColorKind::kDefault) {
          return where + ": not in the terminal's own colours";
        }
        continue;
      }
      if (glyph == U'\u2588' && !blinks) {
        glyph = U' ';
        background = foreground;
      }
      if (static_cast<uint32_t>(shown.glyph) != glyph) {
        return where + ": glyph " + Hex(shown.glyph) + ", expected " + Hex(glyph);
      }
      if (glyph != U' ') {
        std::string fore = ColourDifference(shown.fg, foreground, pc, colouring, reported);
        if (!fore.empty()) return where + ": foreground " + fore;
      }
      std::string back = ColourDifference(shown.bg, background, pc, colouring, reported);
      if (!back.empty()) return where + ": background " + back;
      if ((glyph != U' ' && shown.blink != blinks) || shown.bold || shown.reverse) {
        return where + ": blink, bold or reverse set wrongly";
      }
    }
  }
  for (int color = 0; colouring == Colouring::kSlot && color < 16; ++color) {
    ptytest::Rgb rgb = terminal.palette()[platform::AnsiSlot(color)];
    platform::Rgb6 expected = pc.vga.ShownColor(color);
    if (platform::Rgb6{To6(rgb.r), To6(rgb.g), To6(rgb.b)} != expected) {
      std::ostringstream text;
      text << "colour " << color << " shows " << rgb << ", expected " << ToTerminal(expected);
      return text.str();
    }
  }
  // The cursor shows where the program shows it; hidden, in the swatch of its own colour.
  bool visible = !pc.CursorHidden() || pc.own_cursor_row >= 0;
  int cursor_row = pc.CursorHidden() ? pc.own_cursor_row : pc.cursor_row;
  int cursor_column = pc.CursorHidden() ? pc.own_cursor_column : pc.cursor_column;
  if (terminal.CursorVisible() != visible) return visible ? "cursor hidden" : "cursor shown";
  if (visible && (terminal.Cursor().row != cursor_row || terminal.Cursor().col != cursor_column)) {
    return "cursor at " + std::to_string(terminal.Cursor().row) + "," +
           std::to_string(terminal.Cursor().col) + ", expected " + std::to_string(cursor_row) +
           "," + std::to_string(cursor_column);
  }
  return "";
}

// Whether the terminal shows what paledit sets: otherwise it draws every cell in its colour.
bool PaletteShows(const ptytest::StartOptions& options) {
  return options.answer_osc4_queries && options.show_osc4_sets;
}

// paledit on a pseudo-terminal and on the virtual PC, fed the same keys. The virtual PC's
// palette is set to what the terminal answers, so both start from the same colours (also
// where its sets do not show: the start palette is still the terminal's own).
class Twin {
 public:
  explicit Twin(ptytest::StartOptions options = {}) : options_(options) {
    if (!PaletteShows(options)) {
      auto colorterm = options.env.find("COLORTERM");
      colouring_ = colorterm != options.env.end() && colorterm->second == "truecolor"
                       ? Colouring::kTrueColor
                       : Colouring::kColor256;
    }
  }

  ::testing::AssertionResult Start() {
    if (!terminal.Start(PALEDIT_BINARY, {}, options_)) {
      return ::testing::AssertionFailure() << terminal.error();
    }
    ::testing::AssertionResult agreed = Agree("start-up");
    terminal.ForgetPaletteSets();
    return agreed;
  }

  // Sends the key and waits until both sides agree on what it did.
  ::testing::AssertionResult Press(const Key& key) {
    typed_.push_back(key.bios);
    if (!terminal.Send(key.bytes)) return ::testing::AssertionFailure() << "send " << key.name;
    return Agree(key.name);
  }
  ::testing::AssertionResult Press(const std::vector<Key>& script) {
    for (const Key& key : script) {
      if (auto agreed = Press(key); !agreed) return agreed;
    }
    return ::testing::AssertionSuccess();
  }

  bool exited() const { return result_.exited; }
  int exit_code() const { return result_.exit_code; }
  ptytest::PtyTerminal terminal;

 private:
  void RunVirtual() {
    virtual_pc::Machine& pc = virtual_pc::machine();
    pc.Reset();
    if (options_.answer_osc4_queries) {
      for (int color = 0; color < 16; ++color) {
        ptytest::Rgb answered = options_.palette[platform::AnsiSlot(color)];
        pc.vga.dac[pc.vga.palette_register[color]] =
            platform::Rgb6{To6(answered.r), To6(answered.g), To6(answered.b)};
      }
    }
    // The terminal's own three where it answers for them, and its palette shows sets.
    for (int which = 0; which < 3 && options_.answer_default_color_queries &&
                        PaletteShows(options_) && options_.answer_device_attributes;
         ++which) {
      ptytest::Rgb own = options_.default_colors[which];
      pc.default_known[which] = true;
      pc.default_colors[which] = platform::Rgb6{To6(own.r), To6(own.g), To6(own.b)};
    }
    for (platform::Keystroke key : typed_) pc.arrivals.push_back({key});
    result_ = virtual_pc::RunProgram();
  }

  ::testing::AssertionResult Agree(const char* after) {
    RunVirtual();
    const virtual_pc::Machine& pc = virtual_pc::machine();
    if (result_.exited) {
      std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(kTimeoutMs);
      if (!status) return ::testing::AssertionFailure() << "still running after " << after;
      if (status->signaled || status->code != result_.exit_code) {
        return ::testing::AssertionFailure()
               << "after " << after << ": ended with " << (status->signaled ? "signal " : "code ")
               << status->code << ", expected code " << result_.exit_code;
      }
      // The picture was on the alternate screen; what is left is the shell's, for the caller.
      return ::testing::AssertionSuccess();
    } else {
      terminal.WaitFor([&] { return Difference(terminal, pc, colouring_, Reported()).empty(); },
                       kTimeoutMs);
    }
    std::string difference = Difference(terminal, pc, colouring_, Reported());
    if (difference.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after " << after << ": " << difference << "\n"
                                         << terminal.ScreenText();
  }

  const ptytest::Palette* Reported() const {
    return options_.answer_osc4_queries ? &options_.palette : nullptr;
  }

  ptytest::StartOptions options_;
  Colouring colouring_ = Colouring::kSlot;
  std::vector<platform::Keystroke> typed_;
  virtual_pc::RunResult result_{};
};

std::string Numbers(const ptytest::PtyTerminal& terminal) {
  std::string numbers;
  for (int row : {15, 17, 19}) {
    for (int column = 72; column < 75; ++column) {
      numbers += static_cast<char>(terminal.CellAt(row, column).glyph);
    }
  }
  return numbers;
}

std::string TestName(const char* name) {
  std::string text = name;
  for (char& ch : text) {
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return text;
}

// --- The same screen on the terminal and on the VGA ---------------------------------------

struct Script {
  const char* name;
  std::vector<Key> keys;
};
void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }

class SameScreenTest : public ::testing::TestWithParam<Script> {};

TEST_P(SameScreenTest, TerminalShowsWhatTheVgaShows) {
  Twin twin;
  ASSERT_TRUE(twin.Start());
  ASSERT_TRUE(twin.Press(GetParam().keys));
}

const Script kScripts[] = {
    {"StartUp", {}},
    // Black's red from 0 down past the end to 63 and back; PgUp/PgDn wrap every component.
    {"SliderKeysWrap",
     {kRight, kLeft, kLeft, kPgUp, kPgDn, kPgDn, kPgDn, kDown, kLeft, kLeft, kUp, kUp, kRight}},
    // Ins from colour 0 wraps to 15 and Del back to 0; each colour's sliders follow.
    {"ColourSelection",
     {kIns, kLeft, kDel, kDel, kDel, kCtrlRight, kPgUp, kCtrlLeft, kIns, kIns, kRight}},
    {"ComponentSelection", {kUp, kLeft, kDown, kDown, kRight, kDown, kDown, kPgUp}},
    // Whole screens full of glyphs and attributes: all 256 characters, bright backgrounds.
    {"HelpPages", {kF1, kEnter, kEnter, kEnter, kLeft}},
    {"AsciiChart", {kF9}},
    {"ColorChart", {kAltC}},
    {"ContrastPage", {kDel, kLeft, kAltK}},
    // The preview's keys move and undo a colour; the main screen follows them.
    {"PreviewPage", {kAltP, kDel, kLeft, kDown, kPgUp, kAltU, kIns, kCtrlLeft, kEscape}},
    {"PreviewPageOpen", {kAltP, kDel, kLeft}},
    {"GreyList", {kF8}},
    {"SaveDialog", {kF2}},
    {"LoadList", {kF4}},
};
INSTANTIATE_TEST_SUITE_P(Scripts, SameScreenTest, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return TestName(info.param.name); });

// Many terminals open at 80 × 24 and do not grow when asked: every screen is whole there too,
// without its 25th row, which holds only a frame's bottom border, and every key works.
class ShortWindowTest : public ::testing::TestWithParam<Script> {};

TEST_P(ShortWindowTest, TerminalOf24RowsShowsAllButTheLastRow) {
  ptytest::StartOptions options;
  options.rows = 24;
  Twin twin(options);
  ASSERT_TRUE(twin.Start());
  ASSERT_TRUE(twin.Press(GetParam().keys));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ShortWindowTest, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return TestName(info.param.name); });

// --- Second keys: a plain character where a terminal keeps the key for itself ------------

// The character typed on the terminal, the key it stands in for typed on the virtual PC:
// what must show is what that key shows there.
Key StandIn(const char* typed, platform::Keystroke stands_for) {
  return Key{typed, typed, stands_for};
}

struct SecondKeyCase {
  const char* name;
  std::vector<Key> keys;
};
void PrintTo(const SecondKeyCase& c, std::ostream* out) { *out << c.name; }

const Key kAltE{"Alt-E", "\033e", keys::Extended(0x12)};
const SecondKeyCase kSecondKeys[] = {
    {"h_help", {StandIn("h", kF1.bios)}},
    {"H_help", {StandIn("H", kF1.bios)}},
    {"question_mark_help", {StandIn("?", kF1.bios)}},
    {"1_help_to_its_third_page", {StandIn("1", kF1.bios), kEnter, kEnter}},
    {"2_save_pal", {StandIn("2", keys::Extended(0x3C))}},
    {"3_save_com", {StandIn("3", keys::Extended(0x3D))}},
    {"s_save_pas", {StandIn("s", keys::Extended(0x1F))}},
    {"4_load", {StandIn("4", keys::Extended(0x3E))}},
    {"5_reset_color", {kLeft, kLeft, StandIn("5", kF5.bios)}},
    {"6_reset_all", {kLeft, kDel, kLeft, StandIn("6", kF6.bios)}},
    {"7_dos_default", {kLeft, StandIn("7", keys::Extended(0x41))}},
    {"8_greys", {StandIn("8", keys::Extended(0x42))}},
    {"8_greys_chosen", {StandIn("8", keys::Extended(0x42)), kDown, kEnter}},
    {"9_ascii_chart", {StandIn("9", kF9.bios)}},
    {"c_color_chart", {StandIn("c", kAltC.bios)}},
    {"g_grey", {StandIn("g", keys::Extended(0x22))}},
    {"k_contrast", {kLeft, StandIn("k", kAltK.bios)}},
    {"p_preview", {StandIn("p", kAltP.bios)}},
    {"v_value", {StandIn("v", keys::Extended(0x2F))}},
    {"u_undo_e_redo", {kLeft, kDel, kLeft, StandIn("u", kAltU.bios), StandIn("e", kAltE.bios)}},
    // On the preview, u and e take back and give back there too; letters of no command there
    // change nothing.
    {"u_e_on_the_preview",
     {kAltP, kLeft, kLeft, StandIn("u", kAltU.bios), kDel, StandIn("e", kAltE.bios),
      StandIn("g", keys::Extended(0x22))}},
    {"q_quit", {kLeft, StandIn("q", kF10.bios)}},
    {"0_quit", {StandIn("0", kF10.bios)}},
    {"x_quit", {StandIn("x", kF10.bios)}},
    // Where text is typed, a letter is a letter: the save dialog takes "GREY" as a name.
    {"letters_typed_in_the_save_dialog",
     {StandIn("2", keys::Extended(0x3C)), StandIn("g", keys::Char('g')),
      StandIn("r", keys::Char('r')), StandIn("e", keys::Char('e')),
      StandIn("y", keys::Char('y'))}},
};

class SecondKeyTest : public ::testing::TestWithParam<SecondKeyCase> {};

TEST_P(SecondKeyTest, DoesWhatTheKeyItStandsInForDoes) {
  // A folder without palette files: the load finds none, as on the virtual PC's empty disk.
  ptytest::TempFolder folder;
  ptytest::StartOptions options;
  options.cwd = folder.path().string();
  Twin twin(options);
  ASSERT_TRUE(twin.Start());
  ASSERT_TRUE(twin.Press(GetParam().keys));
}

INSTANTIATE_TEST_SUITE_P(Keys, SecondKeyTest, ::testing::ValuesIn(kSecondKeys),
                         [](const auto& info) { return TestName(info.param.name); });

// Random colours cannot be held against the virtual PC's (each is seeded from its own clock):
// r must set colours 1 to 14 as Alt-R does, and u take them back.
TEST(SecondKeyPty, RSetsRandomColoursAndUTakesThemBack) {
  Twin twin;
  ASSERT_TRUE(twin.Start());
  ASSERT_TRUE(twin.terminal.Send("r"));
  ASSERT_TRUE(twin.terminal.WaitFor([&] { return twin.terminal.PaletteSets().size() >= 14; },
                                    kTimeoutMs))
      << twin.terminal.ScreenText();
  // Back to the colours at start: the virtual PC, which never saw r, shows those.
  ASSERT_TRUE(twin.Press(StandIn("u", kAltU.bios)));
}

// --- The palette the terminal answers --------------------------------------------------------

TEST(PalettePty, AnsweredColoursShowInTheSlidersAndEditsKeepThemSixBit) {
  struct Case {
    int color;
    std::vector<Key> select;
    ptytest::Rgb answered;
    const char* numbers;             // red, green, blue beside the sliders
    ptytest::PaletteSet after_left;  // red one up, sent back at eight bits
  };
  const Case cases[] = {
      // 0x40/0x80/0xC0 lie between DAC steps: they round to the nearest.
      {4, Repeat(kDel, 4), {0x40, 0x80, 0xC0}, "16 32 47 ", {1, 0x45, 0x82, 0xbe}},
      {1, {kDel}, {0x55, 0xAA, 0xFF}, "21 42 63 ", {4, 0x59, 0xaa, 0xff}},
      {14, Repeat(kIns, 2), {0x02, 0x03, 0xFB}, "0  1  62 ", {11, 0x04, 0x04, 0xfb}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("colour " + std::to_string(c.color));
    ptytest::StartOptions options;
    options.palette[platform::AnsiSlot(c.color)] = c.answered;
    Twin twin(options);
    ASSERT_TRUE(twin.Start());
    EXPECT_EQ(twin.terminal.Osc4QueryCount(), 17) << "the 16, and one to see that a set shows";
    ASSERT_TRUE(twin.Press(c.select));
    EXPECT_EQ(Numbers(twin.terminal), c.numbers);
    EXPECT_TRUE(twin.terminal.PaletteSets().empty()) << "the captured colours are not re-sent";
    ASSERT_TRUE(twin.Press(kLeft));
    EXPECT_EQ(twin.terminal.PaletteSets(), std::vector<ptytest::PaletteSet>{c.after_left});
  }
}

// A terminal that answers with one hex digit a component (rgb:f/f/f) keeps no more: the
// start-up's proof changes the colour by a step that digit can show, so the palette is read,
// shown in the sliders and edited as any other terminal's.
TEST(PalettePty, OneDigitAnswersAreATerminalsPaletteToo) {
  ptytest::StartOptions options;
  options.one_digit_replies = true;
  for (int slot = 0; slot < 16; ++slot) {
    // Colours that one digit says exactly.
    options.palette[slot] = {static_cast<uint8_t>(0x11 * slot),
                             static_cast<uint8_t>(0xff - 0x11 * slot),
                             static_cast<uint8_t>(0x11 * (slot * 7 % 16))};
  }
  Twin twin(options);
  ASSERT_TRUE(twin.Start()) << "the answered colours, in the terminal's own slots";
  ASSERT_TRUE(twin.Press(kLeft));
  EXPECT_EQ(twin.terminal.PaletteSets().size(), 1u) << "Left sets colour 0 in its slot";
}

TEST(PalettePty, UndoneEditsAndResetsGiveTheTerminalsOwnColoursBack) {
  // xterm's colours lie between DAC steps (its blue #0000ee is 59 of 63, which would be sent
  // back as #0000ef): only the colours as the terminal reported them restore it to the bit.
  struct Case {
    const char* name;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"Left then Right", {kDel, kLeft, kRight}},
      {"F5 after edits", {kDel, kUp, kLeft, kLeft, kPgDn, kF5}},
      {"F6 after edits", {kLeft, kDel, kPgUp, kDel, kDel, kDel, kDown, kRight, kF6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Twin twin;
    ASSERT_TRUE(twin.Start());
    ASSERT_TRUE(twin.Press(c.keys));
    EXPECT_FALSE(twin.terminal.PaletteSets().empty()) << "the keys changed colours";
    ptytest::Palette start = ptytest::XtermDefaultPalette();
    for (int slot = 0; slot < 16; ++slot) {
      EXPECT_EQ(twin.terminal.palette()[slot], start[slot]) << "slot " << slot;
    }
  }
}

struct Edit {
  const char* name;
  std::vector<Key> keys;  // only the last one edits
  ptytest::PaletteSet sent;
};
void PrintTo(const Edit& edit, std::ostream* out) { *out << edit.name; }

class EditPtyTest : public ::testing::TestWithParam<Edit> {};

TEST_P(EditPtyTest, SendsTheChangedSlotAlone) {
  ptytest::StartOptions options;
  options.palette = ptytest::VgaDefaultPalette();
  Twin twin(options);
  ASSERT_TRUE(twin.Start());
  ASSERT_TRUE(twin.Press(GetParam().keys));
  EXPECT_EQ(twin.terminal.PaletteSets(), std::vector<ptytest::PaletteSet>{GetParam().sent});
}

const Edit kEdits[] = {
    {"BlackRedUp", {kLeft}, {0, 0x04, 0x00, 0x00}},
    {"BlackRedWrapsTo63", {kRight}, {0, 0xff, 0x00, 0x00}},
    {"BlueIsSlot4", {kDel, kLeft}, {4, 0x04, 0x00, 0xaa}},
    {"BrownGreenUp", Repeat(kDel, 6) + std::vector<Key>{kDown, kLeft}, {3, 0xaa, 0x59, 0x00}},
    {"LightBluePgUpWrapsBlue", Repeat(kIns, 7) + std::vector<Key>{kPgUp}, {12, 0x59, 0x59, 0x00}},
    {"WhitePgDn", {kIns, kPgDn}, {15, 0xfb, 0xfb, 0xfb}},
    {"RedBlueWrapsTo63",
     Repeat(kCtrlRight, 4) + std::vector<Key>{kUp, kRight},
     {1, 0xaa, 0x00, 0xff}},
};
INSTANTIATE_TEST_SUITE_P(Edits, EditPtyTest, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(PalettePty, StartUpSetsOneColourOffByABitAndPutsItBack) {
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {})) << terminal.error();
  ASSERT_TRUE(terminal.WaitForText("Color (0) Black", kTimeoutMs));
  ASSERT_TRUE(terminal.WaitForQuiet(50));
  EXPECT_EQ(terminal.PaletteSets(),
            (std::vector<ptytest::PaletteSet>{{0, 0x00, 0x00, 0x01}, {0, 0x00, 0x00, 0x00}}));
  EXPECT_EQ(terminal.palette(), ptytest::XtermDefaultPalette());
}

TEST(PalettePty, WhereNoChangeShowsEveryCellIsDrawnInItsColour) {
  struct Case {
    const char* name;
    bool answers, shows_sets;
    const char* colorterm;
    const char* numbers;  // blue's, one up
  };
  const Case cases[] = {
      {"unanswered, 24-bit", false, true, "truecolor", "1  1  43 "},
      {"unanswered, 256 colours", false, true, "", "1  1  43 "},
      // Its own colours are the start palette: xterm's blue #0000ee is 0 0 59.
      {"sets ignored, as zutty does", true, false, "truecolor", "1  1  60 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ptytest::StartOptions options;
    options.answer_osc4_queries = c.answers;
    options.show_osc4_sets = c.shows_sets;
    if (*c.colorterm != '\0') options.env["COLORTERM"] = c.colorterm;
    Twin twin(options);
    ASSERT_TRUE(twin.Start());
    // Black's red up repaints every cell on a black background in its new colour.
    ASSERT_TRUE(twin.Press({kLeft, kDel, kPgUp}));
    EXPECT_EQ(Numbers(twin.terminal), c.numbers) << "blue as it starts, one up";
    EXPECT_TRUE(twin.terminal.PaletteSets().empty()) << "the terminal's palette is untouched";
  }
}

// --- Ways out ----------------------------------------------------------------------------------

struct WayOut {
  const char* name;
  Key key;
  int exit_code;
  bool clears;  // the screen is left blank; else "^C" and a line end at the cursor
};
void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

class WayOutPtyTest : public ::testing::TestWithParam<WayOut> {};

TEST_P(WayOutPtyTest, RestoresTheTerminalAndKeepsThePalette) {
  const WayOut& way = GetParam();
  Twin twin;
  ASSERT_TRUE(twin.Start());
  ASSERT_TRUE(twin.Press(kLeft));
  ASSERT_EQ(twin.terminal.PaletteSets().size(), 1u);
  twin.terminal.Mark();
  ASSERT_TRUE(twin.Press(way.key));
  ASSERT_TRUE(twin.exited());
  EXPECT_EQ(twin.exit_code(), way.exit_code);
  EXPECT_TRUE(ModesAsAtStart(twin.terminal));
  EXPECT_TRUE(twin.terminal.CursorVisible());
  std::string text = twin.terminal.ScreenText();
  if (way.clears) {
    EXPECT_EQ(text.find_first_not_of('\n'), std::string::npos) << text;
  } else {
    ptytest::CursorPos cursor = twin.terminal.Cursor();
    EXPECT_EQ(cursor.col, 0);
    EXPECT_EQ(twin.terminal.RowText(cursor.row - 1).substr(0, 2), "^C") << text;
  }
  EXPECT_EQ(twin.terminal.palette()[0], (ptytest::Rgb{0x04, 0x00, 0x00}));
  EXPECT_EQ(twin.terminal.PaletteSets().size(), 1u);
  EXPECT_EQ(twin.terminal.OutputSinceMark().find("\x1b]"), std::string::npos)
      << "no palette sequence at exit: " << ptytest::EscapeBytes(twin.terminal.OutputSinceMark());
}

const WayOut kWaysOut[] = {
    {"F10", kF10, 0, true},
    {"CtrlC", kCtrlC, 255, false},
};
INSTANTIATE_TEST_SUITE_P(WaysOut, WayOutPtyTest, ::testing::ValuesIn(kWaysOut),
                         [](const auto& info) { return TestName(info.param.name); });

// --- Bad input ---------------------------------------------------------------------------------

TEST(BadInputPty, NoTerminalGivesOneLineOnStandardErrorAndCode1) {
  // The shell reports the code and what reached standard output; standard error is the pty.
  for (const char* redirect : {"</dev/null", ""}) {
    SCOPED_TRACE(redirect);
    ptytest::PtyTerminal terminal;
    std::string script = std::string("out=$(\"$0\" ") + redirect + "); echo \"code=$? out=[$out]\"";
    ASSERT_TRUE(terminal.Start("/bin/sh", {"-c", script, PALEDIT_BINARY})) << terminal.error();
    ASSERT_TRUE(terminal.WaitForExit(kTimeoutMs));
    std::string text = terminal.ScreenText();
    text.erase(text.find_last_not_of('\n') + 1);
    size_t line_end = text.find('\n');
    ASSERT_NE(line_end, std::string::npos) << text;
    EXPECT_EQ(text.rfind("paledit: ", 0), 0u) << text;
    EXPECT_EQ(text.substr(line_end + 1), "code=1 out=[]");
    EXPECT_EQ(terminal.Osc4QueryCount(), 0);
    EXPECT_TRUE(ModesAsAtStart(terminal));
  }
}

TEST(BadInputPty, UnknownKeysAndSequencesChangeNothing) {
  struct Junk {
    const char* bytes;
    bool pause_after;  // so that a lone Escape is Escape, not Alt with the next key
  };
  const Junk junk[] = {
      {"\x1b[99~", false}, {"\x1b[1;9Z", false}, {"\x1b]52;c;?\a", false},
      {"\x1bOz", false},   {"-=[]`", false},     {"\x1b[200~bat\x1b[201~", false},
      {"\r", false},       {"\t\x7f", false},    {"\xc3\xa9", false},
      {"\x1b", true},
  };
  Twin twin;
  ASSERT_TRUE(twin.Start());
  for (const Junk& j : junk) {
    SCOPED_TRACE(ptytest::EscapeBytes(j.bytes));
    ASSERT_TRUE(twin.terminal.Send(j.bytes));
    if (j.pause_after) {
      std::this_thread::sleep_for(std::chrono::milliseconds(4 * term::kEscapePauseMs));
    }
    // The virtual PC gets only this key: whatever the junk did would show.
    ASSERT_TRUE(twin.Press(kDown));
  }
  EXPECT_TRUE(twin.terminal.PaletteSets().empty());
}

// --- The legend where the terminal keeps keys ---------------------------------------------

// Where the terminal is known to keep a key of the legend, the legend names the second key.
// A terminal is known by what it puts in the environment or, where it puts nothing of its own
// (xfce4-terminal, lxterminal), by the name of the program on the pseudo-terminal's other
// side: here this test's own process, named so for the case.
TEST(LegendPty, NamesTheSecondKeyOfAKeyTheTerminalKeeps) {
  struct Case {
    const char* terminal;
    std::map<std::string, std::string> env;
    const char* holder_name;  // nullptr: the test's own
    const char* row_23;       // columns 5..75
  };
  const char* const kAsOriginal =
      "F1Help  F2Save  F3.COM  F4Load  F5Reset  F6ResetALL  F7Default  F10QUIT";
  const Case cases[] = {
      {"xterm", {}, nullptr, kAsOriginal},
      {"gnome-terminal",
       {{"GNOME_TERMINAL_SCREEN", "/org/gnome/Terminal/screen/0"}, {"VTE_VERSION", "7006"}},
       nullptr,
       "F1Help  F2Save  F3.COM  F4Load  F5Reset  F6ResetALL  F7Default    qQUIT"},
      // Terminology keeps Alt-G, which the legend does not name.
      {"terminology", {{"TERMINOLOGY", "1"}}, nullptr, kAsOriginal},
      {"xfce4-terminal",
       {{"VTE_VERSION", "7006"}},
       "xfce4-terminal",
       " hHelp  F2Save  F3.COM  F4Load  F5Reset  F6ResetALL  F7Default    qQUIT"},
      {"lxterminal",
       {{"VTE_VERSION", "7006"}},
       "lxterminal",
       "F1Help  F2Save  F3.COM  F4Load  F5Reset  F6ResetALL  F7Default    qQUIT"},
      // terminator keeps F1 (and Alt-L, which the legend does not name): known by its name,
      // and by the UUID it gives each terminal where a shell's name is between.
      {"terminator",
       {},
       "terminator",
       " hHelp  F2Save  F3.COM  F4Load  F5Reset  F6ResetALL  F7Default  F10QUIT"},
      {"terminator by its UUID",
       {{"TERMINATOR_UUID", "urn:uuid:9d88d6ab-abad-424c-859a-015b524c086d"}},
       "bash",
       " hHelp  F2Save  F3.COM  F4Load  F5Reset  F6ResetALL  F7Default  F10QUIT"},
  };
  char own_name[16] = {};
  ASSERT_EQ(prctl(PR_GET_NAME, own_name), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    ptytest::StartOptions options;
    options.env = c.env;
    ptytest::PtyTerminal terminal;
    if (c.holder_name) prctl(PR_SET_NAME, c.holder_name);
    bool started = terminal.Start(PALEDIT_BINARY, {}, options);
    std::string row;
    auto legend = [&] {
      row.clear();
      for (int column = 4; column < 75; ++column) {
        row += static_cast<char>(terminal.CellAt(22, column).glyph);
      }
      return row == c.row_23;
    };
    bool shown = started && terminal.WaitFor(legend, kTimeoutMs);
    // paledit asks once, when it first draws the legend; the name may go back after that.
    prctl(PR_SET_NAME, own_name);
    ASSERT_TRUE(started) << terminal.error();
    EXPECT_TRUE(shown) << "row 23: " << row;
    // The second key named does what the key would.
    if (std::string(c.row_23).find('q') != std::string::npos) {
      ASSERT_TRUE(terminal.Send("q"));
      std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(kTimeoutMs);
      ASSERT_TRUE(status.has_value());
      EXPECT_EQ(status->code, 0);
    }
  }
}

}  // namespace
