// The terminal modes paledit takes up for its time and gives back on every way out, read off
// the real binary on a pseudo-terminal: the alternate screen and keypad transmit of its
// terminfo entry, xterm's meta-sends-escape mode as the terminal reports it, and the size of
// a window too small for the picture.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "pty/pty_terminal.h"

namespace {

constexpr int kTimeoutMs = 3000;
// xterm-256color's smcup and rmcup but for the title stack, which the program leaves alone,
// and its smkx and rmkx.
const char kSmcup[] = "\x1b[?1049h";
const char kRmcup[] = "\x1b[?1049l";
const char kSmkx[] = "\x1b[?1h\x1b=";
const char kRmkx[] = "\x1b[?1l\x1b>";
const char kDel[] = "\x1b[3~";
const char kLeft[] = "\x1b[D";

// paledit started from a shell that has written a line of its own.
bool StartAfterTheShell(ptytest::PtyTerminal* terminal, ptytest::StartOptions options = {}) {
  if (!terminal->Start("/bin/sh", {"-c", "printf 'shell line\\r\\n'; exec \"$0\"", PALEDIT_BINARY},
                       options)) {
    ADD_FAILURE() << terminal->error();
    return false;
  }
  return terminal->WaitForText("Color (0) Black", kTimeoutMs) && terminal->WaitForQuiet(50);
}

bool Has(const std::string& output, const std::string& sequence) {
  return output.find(sequence) != std::string::npos;
}

struct WayOut {
  const char* name;
  const char* key;  // nullptr: the signal instead
  int signal_number;
  int code;
  const char* parting;  // on the shell's screen after its line
};

TEST(TerminalModes, EveryWayOutGivesTheShellsScreenBackInTheEditedPalette) {
  const WayOut ways[] = {
      {"F10", "\x1b[21~", 0, 0, ""},
      {"Ctrl-C", "\x03", 0, 255, "^C"},
      {"SIGTERM", nullptr, SIGTERM, 128 + SIGTERM, ""},
      {"SIGHUP", nullptr, SIGHUP, 128 + SIGHUP, ""},
  };
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.name);
    ptytest::PtyTerminal terminal;
    ASSERT_TRUE(StartAfterTheShell(&terminal));
    EXPECT_TRUE(terminal.AltScreen());
    std::string start = terminal.OutputSinceMark();
    EXPECT_TRUE(Has(start, kSmcup)) << ptytest::EscapeBytes(start);
    EXPECT_TRUE(Has(start, kSmkx)) << ptytest::EscapeBytes(start);
    EXPECT_FALSE(Has(start, "\x1b[22;0;0t")) << "no title pushed, for none is set";

    ASSERT_TRUE(terminal.Send(std::string(kDel) + kLeft));  // colour 1's red one up
    ptytest::Rgb edited_blue{0x04, 0x00, 0xef};             // from xterm's #0000ee
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.palette()[4] == edited_blue; }, kTimeoutMs));
    terminal.Mark();
    if (way.key != nullptr) {
      ASSERT_TRUE(terminal.Send(way.key));
    } else {
      kill(terminal.pid(), way.signal_number);
    }
    std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(kTimeoutMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, way.code);
    std::string leaving = terminal.OutputSinceMark();
    size_t keypad_off = leaving.find(kRmkx), screen_left = leaving.find(kRmcup);
    EXPECT_NE(keypad_off, std::string::npos) << ptytest::EscapeBytes(leaving);
    ASSERT_NE(screen_left, std::string::npos) << ptytest::EscapeBytes(leaving);
    EXPECT_LT(keypad_off, screen_left) << "undone in the reverse order";
    EXPECT_FALSE(terminal.AltScreen());
    EXPECT_EQ(terminal.RowText(0).substr(0, 10), "shell line");
    EXPECT_EQ(terminal.RowText(1).find_last_not_of(' ') + 1, strlen(way.parting));
    EXPECT_EQ(terminal.RowText(1).substr(0, strlen(way.parting)), way.parting)
        << "said on the shell's screen";
    EXPECT_TRUE(terminal.CursorVisible());
    EXPECT_EQ(terminal.palette()[4], edited_blue) << "the shell's blue is the edited one";
  }
}

// A terminal that wraps as soon as a character fills the last column (am without xenl, as
// terminfo's ansi) would scroll the picture at its bottom-right cell: autowrap is off while the
// program runs there, and on again on the way out. One that waits for the next character is
// left as it is.
TEST(TerminalModes, AutowrapIsOffOnlyWhereTheLastCellWouldScroll) {
  const struct {
    const char* term;
    bool autowrap_off;
  } terminals[] = {{"ansi", true}, {"xterm-256color", false}, {"linux", false}};
  for (const auto& kind : terminals) {
    SCOPED_TRACE(kind.term);
    ptytest::StartOptions options;
    options.term = kind.term;
    ptytest::PtyTerminal terminal;
    ASSERT_TRUE(StartAfterTheShell(&terminal, options));
    EXPECT_EQ(Has(terminal.OutputSinceMark(), "\x1b[?7l"), kind.autowrap_off);
    terminal.Mark();
    ASSERT_TRUE(terminal.Send("\x1b[21~"));  // F10
    ASSERT_TRUE(terminal.WaitForExit(kTimeoutMs).has_value());
    EXPECT_EQ(Has(terminal.OutputSinceMark(), "\x1b[?7h"), kind.autowrap_off)
        << ptytest::EscapeBytes(terminal.OutputSinceMark());
  }
}

// On an alternate screen that the terminal says it shows, leaving it takes the picture away
// and puts the shell's cursor back: the way out neither clears nor places the cursor. Where
// the terminal does not say, or ignores that screen, the picture is cleared in the terminal's
// own colours and the cursor left at the top.
TEST(TerminalModes, TheWayOutClearsOnlyWhatLeavingTheAlternateScreenDoesNot) {
  struct Case {
    const char* name;
    bool shows, reports;
    bool clears;
    const char* first_row;  // what the user sees afterwards
    bool cursor_as_shell_left_it;
  };
  const Case cases[] = {
      {"shown and said", true, true, false, "shell line", true},
      {"shown, not said", true, false, true, "shell line", true},
      {"ignored", false, true, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ptytest::StartOptions options;
    options.show_alternate_screen = c.shows;
    options.report_alternate_screen = c.reports;
    ptytest::PtyTerminal terminal;
    ASSERT_TRUE(StartAfterTheShell(&terminal, options));
    ASSERT_TRUE(terminal.Send(std::string(kDel) + kLeft));  // colour 1's red one up
    ptytest::Rgb edited_blue{0x04, 0x00, 0xef};
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.palette()[4] == edited_blue; }, kTimeoutMs));
    ASSERT_TRUE(terminal.WaitForQuiet(50));
    terminal.Mark();
    ASSERT_TRUE(terminal.Send("\x1b[21~"));  // F10
    ASSERT_TRUE(terminal.WaitForExit(kTimeoutMs).has_value());
    const std::string& leaving = terminal.OutputSinceMark();
    EXPECT_EQ(Has(leaving, "\x1b[2J"), c.clears) << ptytest::EscapeBytes(leaving);
    EXPECT_EQ(Has(leaving, "\x1b[1;1H"), c.clears) << ptytest::EscapeBytes(leaving);
    EXPECT_EQ(terminal.RowText(0).find_last_not_of(' ') + 1, strlen(c.first_row));
    EXPECT_EQ(terminal.RowText(0).substr(0, strlen(c.first_row)), c.first_row);
    EXPECT_EQ(terminal.ScreenText().find("Color"), std::string::npos) << terminal.ScreenText();
    if (c.cursor_as_shell_left_it) {
      EXPECT_EQ(terminal.Cursor().row, 1);
      EXPECT_EQ(terminal.Cursor().col, 0);
    }
    EXPECT_TRUE(terminal.CursorVisible());
    EXPECT_EQ(terminal.palette()[4], edited_blue) << "the edited palette stays";
  }
}

// The fatal way out, which only a program of the test's own reaches on purpose.
TEST(TerminalModes, TheFatalMessageGoesToTheShellsScreen) {
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start("/bin/sh",
                             {"-c", "printf 'shell line\\r\\n'; exec \"$0\"", FATAL_EXIT_BINARY}))
      << terminal.error();
  std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(kTimeoutMs);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 1);
  std::string output = terminal.OutputSinceMark();
  EXPECT_TRUE(Has(output, kSmcup));
  EXPECT_TRUE(Has(output, kSmkx));
  EXPECT_LT(output.find(kRmkx), output.find(kRmcup)) << ptytest::EscapeBytes(output);
  EXPECT_FALSE(terminal.AltScreen());
  EXPECT_EQ(terminal.RowText(0).substr(0, 10), "shell line");
  EXPECT_EQ(terminal.RowText(1).substr(0, 42), "Insufficient Memory - Program terminated. ");
  EXPECT_EQ(terminal.ScreenText().find("own screen"), std::string::npos);
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.Cursor().row, 2) << "below the message";
}

// xterm's meta-sends-escape mode: switched on where the terminal reports it off, and put
// back; left alone where it is on already, unknown, or not reported at all.
TEST(TerminalModes, MetaSendsEscapeOnlyWhereTheTerminalReportsItOff) {
  struct Case {
    const char* name;
    int report;
    bool switched;
  };
  const Case cases[] = {
      {"reset", 2, true},
      {"set", 1, false},
      {"not recognised", 0, false},
      {"no answer", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ptytest::StartOptions options;
    options.meta_escape_report = c.report;
    ptytest::PtyTerminal terminal;
    ASSERT_TRUE(StartAfterTheShell(&terminal, options));
    EXPECT_TRUE(Has(terminal.OutputSinceMark(), "\x1b[?1036$p")) << "asked with DECRQM";
    EXPECT_EQ(Has(terminal.OutputSinceMark(), "\x1b[?1036h"), c.switched);
    terminal.Mark();
    ASSERT_TRUE(terminal.Send("\x1b[21~"));  // F10
    ASSERT_TRUE(terminal.WaitForExit(kTimeoutMs).has_value());
    EXPECT_EQ(Has(terminal.OutputSinceMark(), "\x1b[?1036l"), c.switched)
        << ptytest::EscapeBytes(terminal.OutputSinceMark());
  }
}

// In xterm an accented letter stands for Alt with a letter only while meta-sends-escape is
// off: once the program has switched it on, ç (as typed into a file name) is ç, not Alt-G.
TEST(TerminalModes, AnEighthBitLetterIsAltOnlyWhileMetaSendsEscapeIsOff) {
  struct Case {
    const char* name;
    int report;
    bool greys;  // the letter took effect as Alt-G
  };
  const Case cases[] = {{"switched on", 2, false}, {"already on", 1, false}, {"unknown", -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ptytest::StartOptions options;
    options.meta_escape_report = c.report;
    options.env["XTERM_VERSION"] = "XTerm(379)";
    ptytest::PtyTerminal terminal;
    ASSERT_TRUE(StartAfterTheShell(&terminal, options));
    ptytest::Palette start = terminal.palette();
    ASSERT_TRUE(terminal.Send("\xc3\xa7"));  // ç in UTF-8: xterm's Alt-g with the eighth bit
    ASSERT_TRUE(terminal.Send(kDel));        // a key whose effect shows the ç was taken
    ASSERT_TRUE(terminal.WaitForText("Color (1) Blue", kTimeoutMs)) << terminal.ScreenText();
    ASSERT_TRUE(terminal.WaitForQuiet(50));
    EXPECT_EQ(terminal.palette() != start, c.greys);
  }
}

// A window of 80×24: a terminal that takes the size request grows to 80×25, for the frame's
// bottom border, and gets 80×24 back at the end; one that does not shows the picture without
// that row.
TEST(TerminalModes, AWindowOf24RowsIsAskedToGrowAndGivenItsSizeBack) {
  for (bool takes : {true, false}) {
    SCOPED_TRACE(takes ? "takes size requests" : "ignores them");
    ptytest::StartOptions options;
    options.rows = 24;
    options.take_size_requests = takes;
    ptytest::PtyTerminal terminal;
    ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {}, options)) << terminal.error();
    ASSERT_TRUE(terminal.WaitForText("Color (0) Black", kTimeoutMs)) << terminal.ScreenText();
    EXPECT_TRUE(Has(terminal.OutputSinceMark(), "\x1b[8;25;80t"));
    EXPECT_EQ(terminal.rows(), takes ? 25 : 24);
    terminal.Mark();
    ASSERT_TRUE(terminal.Send("\x1b[21~"));  // F10
    ASSERT_TRUE(terminal.WaitForExit(kTimeoutMs).has_value());
    EXPECT_TRUE(Has(terminal.OutputSinceMark(), "\x1b[8;24;80t"));
    EXPECT_EQ(terminal.rows(), 24);
  }
}

}  // namespace
