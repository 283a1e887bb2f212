// Undo and redo in the real terminal program, on a pseudo-terminal: every command that changes
// the palette is one step, taken back to the terminal's own 8-bit colours, the sliders and the
// screen as they were, and given back again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/palette_format.h"
#include "pty/paledit_screen.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutMs = 3000;
constexpr int kQuietMs = 100;

const std::string kLeft = "\x1b[D", kPgUp = "\x1b[5~", kPgDn = "\x1b[6~", kDel = "\x1b[3~";
const std::string kF4 = "\x1bOS", kF5 = "\x1b[15~", kF6 = "\x1b[17~", kF7 = "\x1b[18~",
                  kF8 = "\x1b[19~", kEnter = "\r";
const std::string kAltR = "\x1br", kAltG = "\x1bg", kAltU = "\x1bu", kAltE = "\x1b" "e";

std::string Times(const std::string& key, int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += key;
  return keys;
}

// A slider's number as its three cells show it.
std::string PadNumber(int value) { return (std::to_string(value) + "   ").substr(0, 3); }

// A folder of the test's own, holding one palette file, removed afterwards.
class PaletteFolder {
 public:
  PaletteFolder() {
    std::string pattern = (fs::temp_directory_path() / "paledit-undo-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    Pal_table table{};
    for (int i = 0; i < 16; ++i) {
      table[i] = Pal_rec{0, static_cast<int16_t>(4 * i), static_cast<int16_t>(63 - 4 * i),
                         static_cast<int16_t>(2 * i + 1)};
    }
    uint8_t bytes[kPaletteFileBytes];
    EncodePaletteFile(table, bytes);
    std::ofstream(path_ + "/RAMP.PAL", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  ~PaletteFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// What an undo must give back: the terminal's colours to the bit, the sliders, every glyph.
struct Snapshot {
  ptytest::Palette palette;
  std::string sliders;
  std::string screen;
  bool operator==(const Snapshot& other) const {
    return palette == other.palette && sliders == other.sliders && screen == other.screen;
  }
};

Snapshot Take(const ptytest::PtyTerminal& terminal) {
  return {terminal.palette(), ptytest::SliderNumbers(terminal), terminal.ScreenText()};
}

::testing::AssertionResult Shows(ptytest::PtyTerminal& terminal, const Snapshot& expected) {
  if (terminal.WaitFor([&] { return Take(terminal) == expected; }, kTimeoutMs)) {
    return ::testing::AssertionSuccess();
  }
  Snapshot shown = Take(terminal);
  auto failure = ::testing::AssertionFailure();
  for (int slot = 0; slot < 16; ++slot) {
    if (shown.palette[slot] != expected.palette[slot]) {
      failure << "slot " << slot << " is " << shown.palette[slot] << ", expected "
              << expected.palette[slot] << "\n";
    }
  }
  if (shown.sliders != expected.sliders) {
    failure << "sliders \"" << shown.sliders << "\", expected \"" << expected.sliders << "\"\n";
  }
  if (shown.screen != expected.screen) failure << "screen:\n" << shown.screen;
  return failure;
}

class Editor {
 public:
  ::testing::AssertionResult Start(const std::string& folder = "",
                                   const std::vector<std::string>& args = {}) {
    ptytest::StartOptions options;
    options.cwd = folder;
    if (!terminal.Start(PALEDIT_BINARY, args, options)) {
      return ::testing::AssertionFailure() << terminal.error();
    }
    if (!terminal.WaitForText("Color (0) Black", kTimeoutMs)) {
      return ::testing::AssertionFailure() << "no main screen";
    }
    return ::testing::AssertionSuccess();
  }
  // Sends the keys and waits until the program has drawn what they did.
  bool Type(const std::string& keys) {
    return terminal.Send(keys) && terminal.WaitForQuiet(kQuietMs, kTimeoutMs);
  }
  // Tones since the mark: BEL bytes that do not end a palette sequence.
  int Bells() const {
    const std::string& output = terminal.OutputSinceMark();
    int bells = 0;
    bool in_osc = false;
    for (size_t i = 0; i < output.size(); ++i) {
      if (output.compare(i, 2, "\x1b]") == 0) in_osc = true;
      if (output[i] == '\a') {
        bells += in_osc ? 0 : 1;
        in_osc = false;
      }
    }
    return bells;
  }
  ptytest::PtyTerminal terminal;
};

struct Change {
  const char* name;
  std::string setup;                 // keys before the change: selection, edits to reset
  std::vector<std::string> command;  // typed one after the other, each waited for
};
void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class UndoPtyTest : public ::testing::TestWithParam<Change> {};

TEST_P(UndoPtyTest, UndoGivesTheStateBeforeAndRedoTheStateAfter) {
  const Change& change = GetParam();
  PaletteFolder folder;
  Editor editor;
  ASSERT_TRUE(editor.Start(folder.path()));
  ASSERT_TRUE(editor.Type(change.setup));
  Snapshot before = Take(editor.terminal);
  for (const std::string& keys : change.command) ASSERT_TRUE(editor.Type(keys));
  Snapshot after = Take(editor.terminal);
  ASSERT_NE(after.palette, before.palette) << "the command changed no colour";
  editor.terminal.Mark();
  ASSERT_TRUE(editor.Type(kAltU));
  EXPECT_TRUE(Shows(editor.terminal, before)) << "after Alt-U";
  ASSERT_TRUE(editor.Type(kAltE));
  EXPECT_TRUE(Shows(editor.terminal, after)) << "after Alt-E";
  EXPECT_EQ(editor.Bells(), 0);
}

// The terminal starts in xterm's colours, which lie between DAC steps: an undo that sent the
// 6-bit colours back scaled would miss them.
const Change kChanges[] = {
    {"SliderStep", kDel, {kLeft}},
    {"PgUp", kDel, {kPgUp}},
    {"PgDn", kDel, {kPgDn}},
    {"F5", kDel + kLeft + kLeft, {kF5}},
    {"F6", kLeft + kDel + kPgUp + kDel, {kF6}},
    {"F7", kDel, {kF7}},
    {"F8Choice", "", {kF8, kEnter}},
    {"AltR", "", {kAltR}},
    {"AltG", "", {kAltG}},
    {"Load", "", {kF4, kEnter}},
    {"TypedValue", kDel, {"\x1bv", "#102030\r"}},
};
INSTANTIATE_TEST_SUITE_P(Changes, UndoPtyTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UndoPty, StepsBackPastAHundredAndThenOnlyATone) {
  constexpr int kSteps = 130;
  Editor editor;
  ASSERT_TRUE(editor.Start());
  ASSERT_TRUE(editor.Type(kDel));  // blue, xterm's #0000ee: 0, 0, 59
  ptytest::Rgb start_blue = editor.terminal.palette()[4];
  ASSERT_TRUE(editor.Type(Times(kLeft, kSteps)));
  ASSERT_EQ(ptytest::SliderNumbers(editor.terminal), PadNumber(kSteps % 64) + "0  59 ");
  editor.terminal.Mark();
  // Each tone takes its time: the next colour's caption tells when the last has sounded.
  ASSERT_TRUE(editor.terminal.Send(Times(kAltU, kSteps) + kDel));
  ASSERT_TRUE(editor.terminal.WaitForText("Color (2) Green", 60 * kTimeoutMs));
  int undone = kSteps - editor.Bells();
  EXPECT_GE(undone, 100);
  ptytest::Rgb expected = undone == kSteps
                              ? start_blue
                              : ptytest::ToTerminal(platform::Rgb6{
                                    static_cast<uint8_t>(kSteps - undone), 0, 59});
  EXPECT_EQ(editor.terminal.palette()[4], expected) << "undone " << undone;
}

TEST(UndoPty, TheFileOfTheCommandLineIsAStepToo) {
  PaletteFolder folder;
  Editor editor;
  ASSERT_TRUE(editor.Start(folder.path(), {"RAMP.PAL"}));
  ASSERT_TRUE(editor.terminal.WaitFor(
      [&] { return ptytest::SliderNumbers(editor.terminal) == "0  63 1  "; }, kTimeoutMs));
  ASSERT_TRUE(editor.Type(kAltU));
  EXPECT_EQ(editor.terminal.palette(), ptytest::XtermDefaultPalette());
  EXPECT_EQ(ptytest::SliderNumbers(editor.terminal), "0  0  0  ");
}

TEST(UndoPty, NothingToUndoOrRedoIsAToneAlone) {
  Editor editor;
  ASSERT_TRUE(editor.Start());
  Snapshot start = Take(editor.terminal);
  for (const std::string& key : {kAltU, kAltE}) {
    SCOPED_TRACE(ptytest::EscapeBytes(key));
    editor.terminal.Mark();
    ASSERT_TRUE(editor.Type(key));
    EXPECT_EQ(ptytest::EscapeBytes(editor.terminal.OutputSinceMark()), "\\a");
    EXPECT_TRUE(Shows(editor.terminal, start));
  }
}

TEST(UndoPty, ANewChangeDropsWhatCouldHaveBeenRedone) {
  Editor editor;
  ASSERT_TRUE(editor.Start());
  ASSERT_TRUE(editor.Type(kDel));
  Snapshot start = Take(editor.terminal);
  ASSERT_TRUE(editor.Type(kLeft));
  Snapshot one_step = Take(editor.terminal);
  ASSERT_TRUE(editor.Type(kLeft + kAltU + kPgUp));
  Snapshot new_change = Take(editor.terminal);
  editor.terminal.Mark();
  ASSERT_TRUE(editor.Type(kAltE));
  EXPECT_EQ(editor.Bells(), 1) << "nothing to redo";
  EXPECT_TRUE(Shows(editor.terminal, new_change));
  ASSERT_TRUE(editor.Type(kAltU));
  EXPECT_TRUE(Shows(editor.terminal, one_step));
  ASSERT_TRUE(editor.Type(kAltU));
  EXPECT_TRUE(Shows(editor.terminal, start));
}

}  // namespace
