// The real palload on a pseudo-terminal read by libvterm: what it sends for each kind of
// terminal, that it leaves the palette as paledit does after F4 and F10, and what it says
// where it cannot set anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "palload/palload_support.h"
#include "pty/pty_terminal.h"

namespace {

using palload_test::Folder;

constexpr int kTimeoutMs = 5000;

// Colours of the terminal before the file is applied, none of them the file's.
ptytest::Palette StartPalette() {
  ptytest::Palette palette;
  for (int slot = 0; slot < 16; ++slot) {
    palette[slot] = ptytest::Rgb{static_cast<uint8_t>(255 - 5 * slot),
                                 static_cast<uint8_t>(3 * slot), static_cast<uint8_t>(100 + slot)};
  }
  return palette;
}

ptytest::Palette AppliedPalette() {
  ptytest::Palette palette;
  for (int slot = 0; slot < 16; ++slot) {
    palload_test::Rgb8 color = palload_test::SlotColor(slot);
    palette[slot] = ptytest::Rgb{static_cast<uint8_t>(color.r), static_cast<uint8_t>(color.g),
                                 static_cast<uint8_t>(color.b)};
  }
  return palette;
}

struct Outcome {
  int code = -1;
  std::string output;  // everything that reached the terminal
  ptytest::Palette palette;
  size_t sets = 0;
  int queries = 0;
};

Outcome RunInTerminal(const std::string& program, const std::vector<std::string>& args,
                      ptytest::StartOptions options) {
  options.palette = StartPalette();
  ptytest::PtyTerminal terminal;
  Outcome outcome;
  if (!terminal.Start(program, args, options)) {
    ADD_FAILURE() << terminal.error();
    return outcome;
  }
  std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(kTimeoutMs);
  if (!status.has_value()) {
    ADD_FAILURE() << "palload did not end";
    return outcome;
  }
  outcome.code = status->signaled ? 128 + status->code : status->code;
  outcome.output = terminal.OutputSinceMark();
  outcome.palette = terminal.palette();
  outcome.sets = terminal.PaletteSets().size();
  outcome.queries = terminal.Osc4QueryCount();
  return outcome;
}

Outcome RunPalload(const std::vector<std::string>& args, const ptytest::StartOptions& options) {
  return RunInTerminal(PALLOAD_BINARY, args, options);
}

using Applying = palload_test::WithPaletteFile;

TEST_F(Applying, SendsTheSixteenOsc4SequencesAndNothingElse) {
  Outcome outcome = RunPalload({file_}, ptytest::StartOptions());
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(ptytest::EscapeBytes(outcome.output),
            ptytest::EscapeBytes(palload_test::ExpectedOsc4()));
  EXPECT_EQ(outcome.sets, 16u);
  EXPECT_EQ(outcome.queries, 0);
  EXPECT_EQ(outcome.palette, AppliedPalette());
}

// paledit itself in the same terminal, from the same colours: F4 with the file the only one
// in its folder, Enter, F10.
TEST_F(Applying, LeavesThePaletteAsPaleditDoesAfterF4AndF10) {
  ptytest::StartOptions options;
  options.palette = StartPalette();
  options.cwd = folder_.path().string();
  ptytest::PtyTerminal paledit;
  ASSERT_TRUE(paledit.Start(PALEDIT_BINARY, {}, options)) << paledit.error();
  ASSERT_TRUE(paledit.WaitForText("Color (0) Black", kTimeoutMs));
  ASSERT_TRUE(paledit.Send("\x1bOS"));  // F4
  ASSERT_TRUE(paledit.WaitForText("MINE.PAL", kTimeoutMs)) << paledit.ScreenText();
  ASSERT_TRUE(paledit.Send("\r"));
  // F10 only once the load is over: the keys typed before its end are flushed.
  ASSERT_TRUE(paledit.WaitFor([&] { return paledit.palette() != StartPalette(); }, kTimeoutMs));
  ASSERT_TRUE(paledit.WaitForQuiet(100));
  ASSERT_TRUE(paledit.Send("\x1b[21~"));  // F10
  std::optional<ptytest::ExitStatus> status = paledit.WaitForExit(kTimeoutMs);
  ASSERT_TRUE(status.has_value());
  ASSERT_EQ(status->code, 0);
  ASSERT_NE(paledit.palette(), StartPalette()) << "paledit loaded nothing";

  Outcome outcome = RunPalload({file_}, ptytest::StartOptions());
  ASSERT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.palette, paledit.palette());
}

// Where palload is, by what the environment says; the multiplexer tmux sets TMUX, GNU screen
// STY, Konsole KONSOLE_VERSION.
TEST_F(Applying, EachKindOfTerminalGetsItsOwnFormOrAClearNo) {
  struct Case {
    const char* what;
    std::string term;
    std::map<std::string, std::string> env;
    int code;
    std::string output;   // all that reaches the terminal, when nothing is refused
    const char* message;  // the refusal, shown on the terminal; nullptr when none
  };
  const std::string tmux = "/tmp/tmux-0/default,1,0";
  // clang-format off
  const Case kCases[] = {
      {"console by name", "linux", {}, 0, palload_test::ExpectedConsoleEscapes(), nullptr},
      {"tmux shows OSC 4 for its pane", "tmux-256color", {{"TMUX", tmux}}, 0,
       palload_test::ExpectedOsc4(), nullptr},
      {"tmux with screen's TERM", "screen", {{"TMUX", tmux}}, 0, palload_test::ExpectedOsc4(),
       nullptr},
      {"GNU screen by STY", "xterm-256color", {{"STY", "1234.pts-0.host"}}, 1, "",
       "GNU screen does not show palette changes"},
      {"GNU screen by TERM", "screen-256color", {}, 1, "",
       "GNU screen does not show palette changes"},
      {"Konsole", "xterm-256color", {{"KONSOLE_VERSION", "230805"}}, 1, "",
       "Konsole does not show palette changes"},
      {"dumb", "dumb", {}, 1, "", "this terminal has no palette"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ptytest::StartOptions options;
    options.term = c.term;
    options.env = c.env;
    Outcome outcome = RunPalload({file_}, options);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.queries, 0);
    if (c.message == nullptr) {
      EXPECT_EQ(ptytest::EscapeBytes(outcome.output), ptytest::EscapeBytes(c.output));
    } else {
      EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
      EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos) << "nothing was to be sent";
      EXPECT_EQ(outcome.palette, StartPalette());
    }
  }
}

TEST_F(Applying, ARefusedFileSendsNothing) {
  std::string bad = folder_.Put("BAD.PAL", palload_test::TestPaletteFile().substr(0, 40));
  Outcome outcome = RunPalload({bad}, ptytest::StartOptions());
  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.output.find("is not a palette file"), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(outcome.palette, StartPalette());
}

// The sequences go to the controlling terminal, so a redirection of standard output neither
// catches them nor stops them.
TEST_F(Applying, RedirectedOutputStaysEmpty) {
  std::string out = (folder_.path() / "out").string();
  Outcome outcome = RunInTerminal(
      "/bin/sh",
      {"-c", std::string("exec '") + PALLOAD_BINARY + "' '" + file_ + "' > '" + out + "'"},
      ptytest::StartOptions());
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.palette, AppliedPalette());
  ASSERT_TRUE(std::filesystem::exists(out));
  EXPECT_EQ(std::filesystem::file_size(out), 0u);
}

TEST(NoTerminal, SaysSoAndExitsWithOne) {
  Folder folder;
  std::string file = folder.Put("MINE.PAL", palload_test::TestPaletteFile());
  palload_test::RunOptions options;
  options.own_session = true;
  palload_test::Ran ran = palload_test::RunProgram({PALLOAD_BINARY, file}, options);
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(ran.out, "");
  EXPECT_NE(ran.err.find("no terminal"), std::string::npos) << ran.err;
}

}  // namespace
