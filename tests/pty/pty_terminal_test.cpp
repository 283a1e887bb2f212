/*
 * Drives a PtyTerminal with short shell scripts, and once with cat, then compares what it recorded
 * with what the script must have caused: screen cells, raw output, palette, exit status and
 * termios. A typical test starts a child, waits for its exit, for some text or for a quiet spell,
 * and only then reads the state, since output arrives at its own pace. For replies that travel
 * from the terminal to the child, ReplyReader builds a script that prints the received bytes as
 * hex, and ReplyOf turns that output back into bytes. The waits are bounded, so a child that hangs
 * fails its test instead of stopping the run.
 */
#include "pty_terminal.h"

#include <dirent.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace ptytest {
namespace {

constexpr int kTimeoutMs = 5000;

// Returns what Start returns, so a caller can assert on it and print term.error(). The script is
// one argument to sh -c, so it needs no extra quoting for the shell that runs it.
bool StartSh(PtyTerminal& term, const std::string& script,
             const StartOptions& options = StartOptions()) {
  return term.Start("/bin/sh", {"-c", script}, options);
}

// A shell program that writes `writes` (a printf-style string) in raw mode, reads what the
// terminal sends back up to the final byte of a DA reply, and prints it as hex.
std::string ReplyReader(const std::string& writes) {
  // Raw mode comes before the writes because a reply may arrive at once: it holds no newline, so a
  // pty in line mode would keep it from dd, and echo would mix it into the output. stty sane comes
  // before the printing, so the result goes out with normal output processing.
  return "stty raw -echo\n" + writes +
         "\n"
         "s=\n"
         "while :; do b=$(dd bs=1 count=1 2>/dev/null); s=\"$s$b\"; [ \"$b\" = c ] && break; done\n"
         "stty sane\n"
         "printf 'reply:'; printf %s \"$s\" | od -An -tx1 -v | tr -d ' \\n'; printf ':end\\n'\n";
}

// The bytes ReplyReader printed, or a note on what went wrong.
std::string ReplyOf(const std::string& output) {
  size_t start = output.find("reply:");
  // If "reply:" is missing, start is npos and a search from there also gives npos, so the single
  // check below covers both markers.
  size_t end = output.find(":end", start);
  if (start == std::string::npos || end == std::string::npos) return "<no reply in output>";
  // 6 is the length of "reply:". In "reply:1b5b63:end" start is 0 and end is 12, which leaves the
  // six digits "1b5b63".
  std::string hex = output.substr(start + 6, end - start - 6);
  std::string bytes;
  // Takes two digits at a time: "1b5b63" gives 0x1b, 0x5b and 0x63. Testing i + 1 leaves out a
  // lone last digit and copes with an empty string.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// Palette entries without the letter c in hex, so that only the DA reply ends ReplyReader.
Palette TestPalette() {
  Palette p = XtermDefaultPalette();
  p[1] = {0x12, 0x34, 0x56};
  p[9] = {0xab, 0x0d, 0xef};
  return p;
}

int OpenFdCount() {
  // Counts this process's open descriptors, so that a count taken before and one taken after show
  // a leak. The entries "." and ".." are skipped, and the descriptor opendir itself holds is taken
  // off at the end.
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count - 1;  // the directory's own fd
}

// Gone, or a zombie waiting for whichever process inherited it.
bool ProcessDead(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  // The command name stands in parentheses and may itself hold spaces or a ')', so the last ')' is
  // the one that ends it. The state letter follows after one space: in "1234 (sleep) Z 1" the ')'
  // is at 11 and the Z at 13.
  size_t paren = line.rfind(')');
  return paren != std::string::npos && line.compare(paren + 2, 1, "Z") == 0;
}

TEST(PtyTerminalTest, CellsShowGlyphsColoursAndAttributes) {
  PtyTerminal term;
  // Attributes carry over until changed: 31 is slot 1, 94 is bright slot 8 + 4 = 12, 42 adds
  // background 2 under the same foreground, and 101 makes the background 8 + 1 = 9. The octal
  // bytes at the end are the UTF-8 forms of U+2588 and U+00E9, so five bytes must fill two cells.
  ASSERT_TRUE(
      StartSh(term,
              "printf '\\033[31mA\\033[94mB\\033[42mC\\033[101mD\\033[0mE"
              "\\033[1;5;7mF\\033[0;38;2;1;2;3;48;5;200mG\\033[0m\\342\\226\\210\\303\\251'"))
      << term.error();
  ASSERT_TRUE(term.WaitForExit(kTimeoutMs));

  const Palette xterm = XtermDefaultPalette();
  // Both markers are negative, so they cannot be mistaken for a palette index.
  constexpr int D = -1;  // default colour
  constexpr int R = -2;  // direct RGB colour
  struct Expected {
    int col;
    char32_t glyph;
    int fg;
    int bg;
    bool attrs;  // bold, blink and reverse
  };
  // The last entry is a cell the script never wrote: it must read as a space in default colours.
  const Expected cases[] = {
      {0, U'A', 1, D, false},   {1, U'B', 12, D, false},     {2, U'C', 12, 2, false},
      {3, U'D', 12, 9, false},  {4, U'E', D, D, false},      {5, U'F', D, D, true},
      {6, U'G', R, 200, false}, {7, U'\u2588', D, D, false}, {8, U'\u00e9', D, D, false},
      {9, U' ', D, D, false},
  };
  auto check = [&](const CellColor& got, int want, const char* which, int col) {
    SCOPED_TRACE(std::string(which) + " at column " + std::to_string(col));
    if (want == D) {
      EXPECT_EQ(got.kind, ColorKind::kDefault);
    } else if (want == R) {
      EXPECT_EQ(got.kind, ColorKind::kRgb);
      EXPECT_EQ(got.rgb, (Rgb{1, 2, 3}));
    } else {
      EXPECT_EQ(got.kind, ColorKind::kIndexed);
      EXPECT_EQ(got.index, want);
      // The 16 slots render with the harness's palette, not libvterm's own.
      if (want < 16) {
        EXPECT_EQ(got.rgb, xterm[want]);
      }
    }
  };
  for (const Expected& e : cases) {
    Cell cell = term.CellAt(0, e.col);
    EXPECT_EQ(cell.glyph, e.glyph) << "column " << e.col;
    check(cell.fg, e.fg, "fg", e.col);
    check(cell.bg, e.bg, "bg", e.col);
    EXPECT_EQ(cell.bold, e.attrs) << "column " << e.col;
    EXPECT_EQ(cell.blink, e.attrs) << "column " << e.col;
    EXPECT_EQ(cell.reverse, e.attrs) << "column " << e.col;
  }
  // Nine glyphs and 71 blanks make the full 80 columns; the row comes back as UTF-8 and is not
  // trimmed.
  EXPECT_EQ(term.RowText(0), "ABCDEFG\u2588\u00e9" + std::string(71, ' '));
  EXPECT_EQ(term.Cursor().row, 0);
  EXPECT_EQ(term.Cursor().col, 9);
  // Rows run from 0 to 24 on the 25-row screen, so 25 is the first one out of range.
  EXPECT_THROW(term.CellAt(25, 0), std::out_of_range);
}

TEST(PtyTerminalTest, ChildRunsOnThePtyWithOnlyTheEnvironmentGiven) {
  // Set in the test's own process and left out of options.env. The script prints "unset" only if
  // the variable is absent, which shows that the environment is not simply inherited. PATH, by
  // contrast, is expected to match the test's own.
  ASSERT_EQ(setenv("PTYTEST_LEAK", "1", 1), 0);
  StartOptions options;
  options.env = {{"PALEDIT_X", "yes"}, {"HOME", "/home-override"}};
  options.cwd = "/";
  PtyTerminal term;
  // Opening /dev/tty works only with a controlling terminal, which is more than having the pty on
  // descriptors 0 to 2. pwd writes to stderr to show that this stream reaches the pty as well.
  ASSERT_TRUE(StartSh(term,
                      "[ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo ttys-ok\n"
                      "exec 3</dev/tty && echo ctty-ok\n"
                      "stty size\n"
                      "echo \"term=$TERM x=$PALEDIT_X leak=${PTYTEST_LEAK-unset} home=$HOME\"\n"
                      "echo \"path=$PATH\"\n"
                      "pwd >&2\n",
                      options))
      << term.error();
  auto status = term.WaitForExit(kTimeoutMs);
  // Done before the assertion below, which leaves the test when it fails and would otherwise let
  // the variable stay for later tests.
  unsetenv("PTYTEST_LEAK");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  const char* path = getenv("PATH");
  std::string want =
      "ttys-ok\nctty-ok\n25 80\nterm=xterm-256color x=yes leak=unset home=/home-override\n"
      "path=" +
      std::string(path ? path : "") + "\n/\n";
  // Raw output rather than the screen, where a long PATH wraps; ONLCR adds the CRs.
  std::string got = term.OutputSinceMark();
  // Erasing the CR leaves `at` on the LF, so the search goes on from there without skipping
  // anything.
  for (size_t at = 0; (at = got.find("\r\n", at)) != std::string::npos;) got.erase(at, 1);
  EXPECT_EQ(got, want);
}

TEST(PtyTerminalTest, StartFailsWhenTheChildCannotRun) {
  struct Case {
    const char* program;
    const char* cwd;
  } cases[] = {{"/nonexistent/program", ""}, {"/bin/true", "/nonexistent-dir"}};
  // The first case has a missing program, the second a program that exists but a missing folder.
  // Both end in ENOENT, so the error text must carry the system's "No such file" in either case.
  for (const Case& c : cases) {
    PtyTerminal term;
    StartOptions options;
    options.cwd = c.cwd;
    EXPECT_FALSE(term.Start(c.program, {}, options)) << c.program << " in " << c.cwd;
    EXPECT_NE(term.error().find("No such file"), std::string::npos) << term.error();
  }
}

TEST(PtyTerminalTest, Osc4QueriesAreAnsweredInOrderBeforeTheDaReply) {
  // The scripts ask for DA last, so its reply, which ends in c, closes what ReplyReader collects;
  // a palette answer sent after it would be missing from the result.
  const std::string da = "\x1b[?1;2c";
  // Each 8-bit component is answered as 16 bits by writing its two digits twice: 0x12 becomes 1212
  // and 0x0d becomes 0d0d.
  const std::string slot1 = "\x1b]4;1;rgb:1212/3434/5656";
  const std::string slot9 = "\x1b]4;9;rgb:abab/0d0d/efef";
  struct Case {
    const char* name;
    std::string writes;
    bool answer;
    OscTerminator terminator;
    std::string want;
  } cases[] = {
      {"bel", "printf '\\033]4;1;?;9;?\\007\\033[c'", true, OscTerminator::kAsQuery,
       slot1 + "\a" + slot9 + "\a" + da},
      {"st", "printf '\\033]4;1;?;9;?\\033\\\\\\033[c'", true, OscTerminator::kAsQuery,
       slot1 + "\x1b\\" + slot9 + "\x1b\\" + da},
      {"forced st", "printf '\\033]4;1;?;9;?\\007\\033[c'", true, OscTerminator::kSt,
       slot1 + "\x1b\\" + slot9 + "\x1b\\" + da},
      // Arrives in pieces, one of them between the ESC and the backslash of ST.
      {"split",
       "printf '\\033]4;1;'; sleep 0.2; printf '?;9;?\\033'; sleep 0.2; printf '\\\\\\033[c'", true,
       OscTerminator::kAsQuery, slot1 + "\x1b\\" + slot9 + "\x1b\\" + da},
      {"ignored", "printf '\\033]4;1;?;9;?\\007\\033[c'", false, OscTerminator::kAsQuery, da},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOptions options;
    options.palette = TestPalette();
    options.answer_osc4_queries = c.answer;
    options.reply_terminator = c.terminator;
    PtyTerminal term;
    ASSERT_TRUE(StartSh(term, ReplyReader(c.writes), options)) << term.error();
    ASSERT_TRUE(term.WaitForExit(kTimeoutMs)) << EscapeBytes(term.OutputSinceMark());
    // Both sides are escaped so that a failure shows ESC and BEL as readable text.
    EXPECT_EQ(EscapeBytes(ReplyOf(term.OutputSinceMark())), EscapeBytes(c.want));
    // Counts slots asked for, not sequences: "4;1;?;9;?" is one sequence but two queries. They
    // count in the "ignored" case too, where no answer is sent.
    EXPECT_EQ(term.Osc4QueryCount(), 2);
  }
}

TEST(PtyTerminalTest, Osc4SetsAreRecordedAndChangeLaterAnswersAndCells) {
  PtyTerminal term;
  StartOptions options;
  options.palette = TestPalette();
  // Covers the accepted colour forms. One digit is repeated, so f/8/0 becomes ff/88/00, and four
  // digits keep the upper two, so abcd becomes ab. The bogus value for slot 4 is dropped, yet the
  // pair after it in the same sequence still counts.
  const std::string writes =
      "printf '\\033]4;1;rgb:ff/00/80\\007"
      "\\033]4;2;#102030;3;rgb:f/8/0;4;bogus;5;rgb:abcd/0000/ffff\\033\\\\"
      "\\033]4;200;#fedcba\\007"
      "\\033]4;1;?;2;?;3;?;4;?;5;?\\007\\033[c\\033[31mX'";
  ASSERT_TRUE(StartSh(term, ReplyReader(writes), options)) << term.error();
  ASSERT_TRUE(term.WaitForExit(kTimeoutMs)) << EscapeBytes(term.OutputSinceMark());

  EXPECT_EQ(term.PaletteSets(), (std::vector<PaletteSet>{{1, 0xff, 0x00, 0x80},
                                                         {2, 0x10, 0x20, 0x30},
                                                         {3, 0xff, 0x88, 0x00},
                                                         {5, 0xab, 0x00, 0xff},
                                                         {200, 0xfe, 0xdc, 0xba}}));
  // Slot 5 was set with abcd but answers abab, because 8 bits are kept and then doubled. Slot 4
  // still answers with its default.
  EXPECT_EQ(EscapeBytes(ReplyOf(term.OutputSinceMark())),
            EscapeBytes("\x1b]4;1;rgb:ffff/0000/8080\a\x1b]4;2;rgb:1010/2020/3030\a"
                        "\x1b]4;3;rgb:ffff/8888/0000\a\x1b]4;4;rgb:0000/0000/eeee\a"
                        "\x1b]4;5;rgb:abab/0000/ffff\a\x1b[?1;2c"));
  EXPECT_EQ(term.palette()[1], (Rgb{0xff, 0x00, 0x80}));
  EXPECT_EQ(term.palette()[4], XtermDefaultPalette()[4]);
  EXPECT_EQ(term.Osc4QueryCount(), 5);
  // The control sequences before it print nothing, so X lands in the first cell, and its slot 1
  // must show the colour set just before.
  Cell x = term.CellAt(0, 0);
  EXPECT_EQ(x.glyph, U'X');
  EXPECT_EQ(x.fg.index, 1);
  EXPECT_EQ(x.fg.rgb, (Rgb{0xff, 0x00, 0x80}));
}

// `code` holds the exit code when the child ended by itself and the signal number when a signal
// ended it; `signaled` tells which.
TEST(PtyTerminalTest, ReportsHowTheChildEnded) {
  struct Case {
    const char* script;
    bool signaled;
    int code;
  } cases[] = {
      {"exit 0", false, 0},
      {"exit 3", false, 3},
      {"kill -TERM $$", true, SIGTERM},
      {"kill -KILL $$", true, SIGKILL},
      {"kill -INT $$", true, SIGINT},
  };
  // A test run started in the background of a shell ignores SIGINT; a program on a terminal
  // must not inherit that.
  struct sigaction ignore {
  }, saved{};
  // An ignored signal stays ignored across exec, and a shell started that way keeps ignoring it.
  // Unless Start puts SIGINT back to its default, the kill -INT script would run to its end and
  // report exit 0.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGINT, &ignore, &saved), 0);
  for (const Case& c : cases) {
    PtyTerminal term;
    ASSERT_TRUE(StartSh(term, c.script)) << term.error();
    auto status = term.WaitForExit(kTimeoutMs);
    ASSERT_TRUE(status) << c.script;
    EXPECT_EQ(status->signaled, c.signaled) << c.script;
    EXPECT_EQ(status->code, c.code) << c.script;
  }
  sigaction(SIGINT, &saved, nullptr);
}

TEST(PtyTerminalTest, DestructorKillsAndReapsTheChildAndWhatItStarted) {
  // The helper ignores the SIGHUP that closing the pty sends, as a daemon-like child would.
  const int fds_before = OpenFdCount();
  pid_t child;
  pid_t helper = 0;
  {
    PtyTerminal term;
    // The ignored HUP is passed on to sleep, and wait keeps the shell itself alive, so both
    // processes are still running when the terminal is destroyed.
    ASSERT_TRUE(StartSh(term, "trap '' HUP; sleep 30 & echo \"helper=$!\"; wait")) << term.error();
    ASSERT_TRUE(term.WaitForText("helper=", kTimeoutMs));
    // "helper=" may show before all the digits of the pid have arrived; the quiet spell lets the
    // rest of the line through.
    ASSERT_TRUE(term.WaitForQuiet(50));
    // 7 skips "helper=", and stoi stops at the blanks that pad the row.
    helper = std::stoi(term.RowText(0).substr(7));
    // No status within 100 ms means the child is still running, so ending it is left to the
    // destructor.
    EXPECT_FALSE(term.WaitForExit(100));
    child = term.pid();
  }
  errno = 0;
  // ECHILD says this process has no such child left to wait for: the destructor has already
  // collected it, not just killed it.
  EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_TRUE(ProcessDead(child));
  // The helper is reaped by whoever inherits it; it only has to be dead, and SIGKILL takes a
  // moment to land.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!ProcessDead(helper) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(ProcessDead(helper)) << "helper " << helper;
  EXPECT_EQ(OpenFdCount(), fds_before);
}

TEST(PtyTerminalTest, TermiosShowsWhetherTheChildRestoredThePty) {
  struct Case {
    const char* script;
    bool restored;
  } cases[] = {
      {"stty raw -echo", false},
      {"s=$(stty -g); stty raw -echo; stty \"$s\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    PtyTerminal term;
    ASSERT_TRUE(StartSh(term, c.script)) << term.error();
    ASSERT_TRUE(term.WaitForExit(kTimeoutMs));
    const termios& start = term.StartTermios();
    // These four flags must be on at the start. If one were already off, stty raw -echo would not
    // change it, and the comparison below could not tell a restored pty from an unrestored one.
    ASSERT_TRUE(start.c_lflag & ICANON);
    ASSERT_TRUE(start.c_lflag & ECHO);
    ASSERT_TRUE(start.c_lflag & ISIG);
    ASSERT_TRUE(start.c_oflag & OPOST);
    // Read after the child has exited, so it shows the settings the child left behind.
    auto now = term.CurrentTermios();
    ASSERT_TRUE(now);
    EXPECT_EQ((now->c_lflag & ICANON) == (start.c_lflag & ICANON), c.restored);
    EXPECT_EQ((now->c_lflag & ECHO) == (start.c_lflag & ECHO), c.restored);
    EXPECT_EQ((now->c_lflag & ISIG) == (start.c_lflag & ISIG), c.restored);
    EXPECT_EQ((now->c_oflag & OPOST) == (start.c_oflag & OPOST), c.restored);
  }
}

TEST(PtyTerminalTest, MeasuresTheBytesAKeyCaused) {
  PtyTerminal term;
  ASSERT_TRUE(term.Start("/bin/cat", {})) << term.error();
  term.Mark();
  const size_t before = term.BytesReceived();
  // The pty turns the CR into a newline, which ends the line for cat. Echo and copy each come out
  // as "hello\r\n", 7 bytes, 14 together.
  ASSERT_TRUE(term.Send("hello\r"));
  ASSERT_TRUE(term.WaitForQuiet(100));
  // The pty's echo of the line, then cat's copy of it.
  EXPECT_EQ(EscapeBytes(term.OutputSinceMark()), "hello\\r\\nhello\\r\\n");
  EXPECT_EQ(term.BytesReceived() - before, 14u);
  EXPECT_EQ(term.RowText(1).substr(0, 6), "hello ");
  EXPECT_EQ(term.Cursor().row, 2);
  EXPECT_EQ(term.Cursor().col, 0);
  term.Mark();
  // Ctrl-D on an empty line is end of file: cat's read returns nothing and it exits with 0. The
  // Mark before it leaves the earlier output out of the final check.
  ASSERT_TRUE(term.Send("\x04"));
  auto status = term.WaitForExit(kTimeoutMs);
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->signaled);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(term.OutputSinceMark(), "");
}

TEST(PtyTerminalTest, TracksCursorVisibilityAndTheAlternateScreen) {
  PtyTerminal term;
  // Each read holds the child in one state until the test sends Enter, so the screen can be
  // examined without a race. The cursor position 5;10 counts from 1, so "alt" starts at row 4,
  // column 9 and leaves the cursor at column 12.
  ASSERT_TRUE(StartSh(term,
                      "printf main; printf '\\033[?1049h\\033[?25l\\033[5;10Halt'; read a;"
                      "printf '\\033[?25h\\033[?1049l'; read b"))
      << term.error();
  ASSERT_TRUE(term.WaitFor([&] { return term.RowText(4).substr(9, 3) == "alt"; }, kTimeoutMs));
  EXPECT_TRUE(term.AltScreen());
  EXPECT_FALSE(term.CursorVisible());
  EXPECT_EQ(term.Cursor().row, 4);
  EXPECT_EQ(term.Cursor().col, 12);
  EXPECT_EQ(term.RowText(0).substr(0, 4), "    ");

  ASSERT_TRUE(term.Send("\r"));
  ASSERT_TRUE(term.WaitFor([&] { return !term.AltScreen(); }, kTimeoutMs));
  ASSERT_TRUE(term.WaitForQuiet(50));
  EXPECT_TRUE(term.CursorVisible());
  // Leaving the alternate screen brings back the main screen and the cursor saved on entry, just
  // after "main", whatever the echoed Enter did in between.
  EXPECT_EQ(term.RowText(0).substr(0, 5), "main ");
  EXPECT_EQ(term.Cursor().row, 0);
  EXPECT_EQ(term.Cursor().col, 4);
  ASSERT_TRUE(term.Send("\r"));
  EXPECT_TRUE(term.WaitForExit(kTimeoutMs));
}

TEST(PtyTerminalTest, ResizeReachesTheChildAndTheScreen) {
  PtyTerminal term;
  // The shell runs a trap once its current command has ended, so the loop sleeps in short steps.
  // "ready" is printed after the trap is set; a resize before that would go unnoticed, since WINCH
  // is ignored by default.
  ASSERT_TRUE(StartSh(term,
                      "trap 'stty size; exit 0' WINCH; echo ready;"
                      "while :; do sleep 0.05; done"))
      << term.error();
  ASSERT_TRUE(term.WaitForText("ready", kTimeoutMs));
  ASSERT_TRUE(term.Resize(30, 100));
  EXPECT_EQ(term.rows(), 30);
  EXPECT_EQ(term.cols(), 100);
  auto status = term.WaitForExit(kTimeoutMs);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  // stty asks the pty for its size, so this row shows what the child sees, while the length of row
  // 29 shows that the screen model grew too.
  EXPECT_EQ(term.RowText(1).substr(0, 7), "30 100 ");
  EXPECT_EQ(term.RowText(29).size(), 100u);
}

}  // namespace
}  // namespace ptytest
