// Every way the terminal program can be ended, stopped or continued, on a pseudo-terminal:
// whatever happens, the terminal is left as it was found.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "pty/paledit_screen.h"
#include "pty/pty_terminal.h"

namespace {

// Generous: only a failure waits this long, and a machine busy with the whole suite is slow.
constexpr int kTimeoutMs = 10000;
const char kLeft[] = "\x1b[D";
const char kF2[] = "\x1bOQ";

bool Started(ptytest::PtyTerminal& terminal, const ptytest::StartOptions& options = {}) {
  return terminal.Start(PALEDIT_BINARY, {}, options) &&
         terminal.WaitForText("Color (0) Black", kTimeoutMs) && terminal.WaitForQuiet(50);
}

// --- Every signal that ends the process ----------------------------------------------------

// What the program does with a signal, as its manual page says.
enum class Ending {
  kExitCode,  // leaves by its own way out, with 128 + the signal's number
  kDeath,     // a crash, or a limit reached: dies of the signal itself, as it would have
};

struct DeadlySignal {
  const char* name;
  int number;
  Ending ending;
};
void PrintTo(const DeadlySignal& deadly, std::ostream* out) { *out << deadly.name; }

struct Place {
  const char* name;
  const char* keys;     // how to get there from the main screen
  const char* showing;  // what shows there
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }

const Place kPlaces[] = {
    {"MainScreen", "", "Color (0) Black"},
    {"SaveDialog", kF2, "File Name:"},
};

class DeadlySignalTest : public ::testing::TestWithParam<std::tuple<DeadlySignal, Place>> {};

TEST_P(DeadlySignalTest, RestoresTheTerminalFirst) {
  const auto& [deadly, place] = GetParam();
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(Started(terminal));
  ASSERT_TRUE(terminal.Send(std::string(kLeft) + place.keys));
  ASSERT_TRUE(terminal.WaitForText(place.showing, kTimeoutMs));
  ASSERT_TRUE(terminal.WaitFor([&] { return !terminal.PaletteSets().empty(); }, kTimeoutMs));
  ASSERT_TRUE(terminal.WaitForQuiet(50));
  terminal.Mark();
  ASSERT_EQ(kill(terminal.pid(), deadly.number), 0);
  std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(kTimeoutMs);
  ASSERT_TRUE(status.has_value()) << "still running";
  if (deadly.ending == Ending::kExitCode) {
    EXPECT_FALSE(status->signaled);
    EXPECT_EQ(status->code, 128 + deadly.number);
  } else {
    EXPECT_TRUE(status->signaled);
    EXPECT_EQ(status->code, deadly.number);
  }
  EXPECT_TRUE(ptytest::ModesAsAtStart(terminal));
  EXPECT_TRUE(terminal.CursorVisible());
  const std::string& output = terminal.OutputSinceMark();
  EXPECT_NE(output.find("\x1b[m"), std::string::npos) << "the terminal's own attributes";
  EXPECT_EQ(output.find("\x1b]4;"), std::string::npos) << "the palette stays as edited";
}

// SIGKILL and SIGSTOP cannot be caught; SIGXFSZ is ignored (below).
const DeadlySignal kDeadlySignals[] = {
    {"SIGHUP", SIGHUP, Ending::kExitCode},       {"SIGINT", SIGINT, Ending::kExitCode},
    {"SIGQUIT", SIGQUIT, Ending::kExitCode},     {"SIGILL", SIGILL, Ending::kDeath},
    {"SIGTRAP", SIGTRAP, Ending::kDeath},        {"SIGABRT", SIGABRT, Ending::kDeath},
    {"SIGBUS", SIGBUS, Ending::kDeath},          {"SIGFPE", SIGFPE, Ending::kDeath},
    {"SIGUSR1", SIGUSR1, Ending::kExitCode},     {"SIGSEGV", SIGSEGV, Ending::kDeath},
    {"SIGUSR2", SIGUSR2, Ending::kExitCode},     {"SIGPIPE", SIGPIPE, Ending::kExitCode},
    {"SIGALRM", SIGALRM, Ending::kExitCode},     {"SIGTERM", SIGTERM, Ending::kExitCode},
    {"SIGSTKFLT", SIGSTKFLT, Ending::kExitCode}, {"SIGXCPU", SIGXCPU, Ending::kDeath},
    {"SIGVTALRM", SIGVTALRM, Ending::kExitCode}, {"SIGPROF", SIGPROF, Ending::kExitCode},
    {"SIGIO", SIGIO, Ending::kExitCode},         {"SIGPWR", SIGPWR, Ending::kExitCode},
    {"SIGSYS", SIGSYS, Ending::kDeath},          {"SIGRTMIN", SIGRTMIN, Ending::kExitCode},
    {"SIGRTMAX", SIGRTMAX, Ending::kExitCode},
};
INSTANTIATE_TEST_SUITE_P(Signals, DeadlySignalTest,
                         ::testing::Combine(::testing::ValuesIn(kDeadlySignals),
                                            ::testing::ValuesIn(kPlaces)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// --- Stopped and continued ---------------------------------------------------------------

// A shell with job control runs the program as its foreground job and, once the job stops,
// says so (from the line's start: a program stopped by SIGSTOP leaves no line discipline) and
// stops itself until the test continues it; then it brings the job back with fg.
const char kJobShell[] =
    "set -m; \"$0\"; printf '\\r[stopped %s]\\r\\n' $?; kill -STOP $$; fg;"
    "printf '\\r[ended %s]\\r\\n' $?";

// The program the shell started: its only child.
pid_t ChildOf(pid_t shell) {
  std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) +
                         "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

// Whether the process is stopped, as the kernel sees it.
bool Stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t paren = line.rfind(')');
  return paren != std::string::npos && line.compare(paren + 2, 1, "T") == 0;
}

struct Stop {
  const char* name;
  std::function<void(ptytest::PtyTerminal&, pid_t program)> stop;
  int status;           // the job's status as the shell sees it stopped
  bool gives_terminal;  // whether the terminal is as found while the program is stopped
};
void PrintTo(const Stop& stop, std::ostream* out) { *out << stop.name; }

class StopTest : public ::testing::TestWithParam<Stop> {};

TEST_P(StopTest, GivesTheTerminalBackAndRepaintsOnContinuing) {
  const Stop& how = GetParam();
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start("/bin/bash", {"-c", kJobShell, PALEDIT_BINARY}));
  ASSERT_TRUE(terminal.WaitForText("Color (0) Black", kTimeoutMs));
  ASSERT_TRUE(terminal.Send(kLeft));
  ASSERT_TRUE(terminal.WaitFor([&] { return !terminal.PaletteSets().empty(); }, kTimeoutMs));
  ASSERT_TRUE(terminal.WaitForQuiet(50));
  how.stop(terminal, ChildOf(terminal.pid()));
  std::string stopped = "[stopped " + std::to_string(how.status) + "]";
  ASSERT_TRUE(terminal.WaitForText(stopped, kTimeoutMs)) << terminal.ScreenText();
  if (how.gives_terminal) {
    EXPECT_TRUE(ptytest::ModesAsAtStart(terminal));
    EXPECT_TRUE(terminal.CursorVisible());
  }
  size_t sets_before = terminal.PaletteSets().size();
  // The shell says so before it stops itself: a continue between the two would be lost.
  ASSERT_TRUE(terminal.WaitFor([&] { return Stopped(terminal.pid()); }, kTimeoutMs));
  ASSERT_EQ(kill(terminal.pid(), SIGCONT), 0);  // the shell goes on to fg
  ASSERT_TRUE(terminal.WaitFor(
      [&] {
        return terminal.ScreenText().find(stopped) == std::string::npos &&
               ptytest::SliderNumbers(terminal) == "1  0  0  ";
      },
      kTimeoutMs))
      << "repainted in full, red 1 beside its slider:\n"
      << terminal.ScreenText();
  EXPECT_GE(terminal.PaletteSets().size(), sets_before + 16) << "the edited palette sent again";
  EXPECT_EQ(terminal.palette()[0], (ptytest::Rgb{0x04, 0x00, 0x00}));
  ASSERT_TRUE(terminal.Send(kLeft));
  EXPECT_TRUE(
      terminal.WaitFor([&] { return ptytest::SliderNumbers(terminal) == "2  0  0  "; }, kTimeoutMs))
      << "the next Left acts: " << ptytest::SliderNumbers(terminal);
  ASSERT_TRUE(terminal.Send("\x1b[21~"));
  EXPECT_TRUE(terminal.WaitForText("[ended 0]", kTimeoutMs)) << terminal.ScreenText();
}

const Stop kStops[] = {
    {"CtrlZ", [](ptytest::PtyTerminal& t, pid_t) { t.Send("\x1a"); }, 128 + SIGTSTP, true},
    {"SigTstp", [](ptytest::PtyTerminal&, pid_t program) { kill(program, SIGTSTP); },
     128 + SIGTSTP, true},
    // Nothing can be done before SIGSTOP takes effect: only the continuing shows.
    {"SigStop", [](ptytest::PtyTerminal&, pid_t program) { kill(program, SIGSTOP); },
     128 + SIGSTOP, false},
};
INSTANTIATE_TEST_SUITE_P(Stops, StopTest, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

// A write past the file-size limit is a failed write like any other: reported, and no file
// is left behind, neither the name given nor the one written first.
TEST(FileSizeLimit, ASaveBeyondItIsReportedAndLeavesNoFile) {
  std::string folder = (std::filesystem::temp_directory_path() / "paledit-xfsz-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  ptytest::StartOptions options;
  options.cwd = folder;
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start("/bin/sh", {"-c", "ulimit -f 0; exec \"$0\"", PALEDIT_BINARY},
                             options));
  ASSERT_TRUE(terminal.WaitForText("Color (0) Black", kTimeoutMs));
  ASSERT_TRUE(terminal.Send(std::string(kLeft) + kF2));
  ASSERT_TRUE(terminal.WaitForText("File Name:", kTimeoutMs));
  ASSERT_TRUE(terminal.Send("MINE\r"));
  EXPECT_TRUE(terminal.WaitForText(" Unable to write file MINE.PAL", kTimeoutMs))
      << terminal.ScreenText();
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  ASSERT_TRUE(terminal.Send("\r"));
  ASSERT_TRUE(terminal.WaitFor(
      [&] { return terminal.ScreenText().find("Unable to write") == std::string::npos; },
      kTimeoutMs));
  ASSERT_TRUE(terminal.Send("\x1b[21~"));  // F10
  std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(kTimeoutMs);
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->signaled);
  EXPECT_EQ(status->code, 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
