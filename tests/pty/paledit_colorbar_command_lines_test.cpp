// paledit's and colorbar's command lines, run by a shell on a pseudo-terminal as a user
// types them: --help, --version and a wrong command line answered on the right stream with
// the right status and nothing drawn, and a terminal that cannot place its cursor refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty/pty_terminal.h"
#include "pty/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutMs = 3000;

using ptytest::Contents;
using Folder = ptytest::TempFolder;

struct Ran {
  int code = -1;
  std::string out, err;  // what went to standard output and standard error
  std::string screen;    // what the terminal shows besides the shell's "code=" line
  bool drew = true;      // whether the program asked the terminal anything or drew on it
};

// The program with `args` in a shell on a pseudo-terminal; standard output to a file unless
// `out_to_terminal`, standard error to a file always.
Ran RunInShell(const std::string& program, const std::vector<std::string>& args,
               const ptytest::StartOptions& options = ptytest::StartOptions(),
               bool out_to_terminal = false) {
  Folder folder;
  fs::path out = folder.path() / "out", err = folder.path() / "err";
  std::string script = "\"$0\" \"$@\" 2>'" + err.string() + "'" +
                       (out_to_terminal ? "" : " >'" + out.string() + "'") + "; echo \"code=$?\"";
  std::vector<std::string> argv = {"-c", script, program};
  argv.insert(argv.end(), args.begin(), args.end());
  ptytest::PtyTerminal terminal;
  Ran ran;
  if (!terminal.Start("/bin/sh", argv, options) || !terminal.WaitForExit(kTimeoutMs)) return ran;
  std::string text = terminal.ScreenText();
  size_t code_at = text.rfind("code=");
  if (code_at == std::string::npos) return ran;
  ran.code = atoi(text.c_str() + code_at + 5);
  ran.screen = text.substr(0, code_at);
  ran.out = Contents(out);
  ran.err = Contents(err);
  ran.drew = terminal.Osc4QueryCount() > 0 || terminal.AltScreen() || !terminal.CursorVisible();
  return ran;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

struct Case {
  const char* program;  // "paledit" or "colorbar"
  std::vector<std::string> args;
  int code;
  const char* out_starts;  // "" when nothing may go to standard output
  const char* err_has;     // "" when nothing may go to standard error
};

std::string Binary(const std::string& program) {
  return program == "paledit" ? PALEDIT_BINARY : COLORBAR_BINARY;
}

// clang-format off
const Case kCases[] = {
    {"paledit", {"--help"}, 0, "usage: paledit [FILE.PAL | THEME | PICTURE]\nEdits the terminal's 16 text colours", ""},
    {"paledit", {"-h"}, 0, "usage: paledit [FILE.PAL | THEME | PICTURE]\n", ""},
    {"paledit", {"MINE.PAL", "--help"}, 0, "usage: paledit", ""},
    {"paledit", {"--version"}, 0, "paledit 1.", ""},
    {"paledit", {"--bogus"}, 2, "", "paledit: unknown option: --bogus\nusage: paledit [FILE."},
    {"paledit", {"-x", "--help"}, 2, "", "unknown option: -x"},
    {"paledit", {"A.PAL", "B.PAL"}, 2, "", "paledit: unexpected argument: B.PAL\nusage: paledit"},
    {"colorbar", {"--help"}, 0, "usage: colorbar\nWrites one bar", ""},
    {"colorbar", {"--version"}, 0, "colorbar 1.", ""},
    {"colorbar", {"--bogus"}, 2, "", "colorbar: unknown option: --bogus\nusage: colorbar\n"},
    {"colorbar", {"MINE.PAL"}, 2, "", "colorbar: unexpected argument: MINE.PAL\nusage: colorbar\n"},
};
// clang-format on

TEST(CommandLinePty, HelpVersionAndWrongArgumentsAnswerOnTheirStreamAndDrawNothing) {
  for (const Case& c : kCases) {
    std::string line = std::string(c.program);
    for (const std::string& arg : c.args) line += " " + arg;
    SCOPED_TRACE(line);
    Ran ran = RunInShell(Binary(c.program), c.args);
    EXPECT_EQ(ran.code, c.code);
    EXPECT_TRUE(*c.out_starts ? StartsWith(ran.out, c.out_starts) : ran.out.empty()) << ran.out;
    EXPECT_TRUE(*c.err_has ? ran.err.find(c.err_has) != std::string::npos : ran.err.empty())
        << ran.err;
    EXPECT_FALSE(ran.drew);
    EXPECT_EQ(ran.screen, "") << "the terminal shows more than the shell's line";
  }
}

// The help's every line fits an 80-column terminal, and names the other programs' pages.
TEST(CommandLinePty, HelpIsAFewShortLinesThatNameTheManualPages) {
  for (const char* program : {"paledit", "colorbar"}) {
    SCOPED_TRACE(program);
    std::string help = RunInShell(Binary(program), {"--help"}).out;
    std::istringstream lines(help);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 80u) << line;
    EXPECT_LE(count, 12);
    for (const char* page : {"paledit(1)", "colorbar(1)", "palload(1)"}) {
      EXPECT_NE(help.find(page), std::string::npos) << page;
    }
  }
}

// A terminfo entry of the tests' own, like xterm but without cursor addressing.
class WithoutCup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    fs::path source = folder_.path() / "nocup.src";
    std::ofstream(source) << "paledit-nocup|xterm without cursor addressing,\n"
                             "\tuse=xterm-256color, cup@,\n";
    std::string compile = "tic -o '" + folder_.path().string() + "' '" + source.string() + "' 2>&1";
    ASSERT_EQ(system(compile.c_str()), 0);
  }
  Folder folder_;
};

TEST_F(WithoutCup, ATerminalThatCannotPlaceItsCursorIsRefusedBeforeAnythingIsDrawn) {
  for (const char* term : {"dumb", "paledit-nocup"}) {
    for (const char* program : {"paledit", "colorbar"}) {
      SCOPED_TRACE(std::string(program) + " with TERM=" + term);
      ptytest::StartOptions options;
      options.term = term;
      options.env["TERMINFO"] = folder_.path().string();
      Ran ran = RunInShell(Binary(program), {}, options, true);
      EXPECT_EQ(ran.code, 1);
      EXPECT_EQ(ran.err, std::string(program) + ": this terminal (TERM=" + term +
                             ") cannot move its cursor; " + program + " needs one that can\n");
      EXPECT_FALSE(ran.drew);
      EXPECT_EQ(ran.screen, "");
    }
  }
}

}  // namespace
