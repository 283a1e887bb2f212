// The terminal programs under hostile but ordinary conditions: continued while a dialog's text
// cursor shows, a terminal left non-blocking that stops reading, one that answers nothing, and
// hang-ups while the kernel's SIGCONT keeps coming.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty/pty_terminal.h"

namespace {

constexpr int kTimeoutMs = 10000;

bool Started(ptytest::PtyTerminal& terminal) {
  return terminal.WaitForText("Color (0) Black", kTimeoutMs) && terminal.WaitForQuiet(50);
}

// --- The text cursor of a dialog -----------------------------------------------------------

struct Dialog {
  const char* name;
  const char* keys;
  const char* showing;
};
void PrintTo(const Dialog& dialog, std::ostream* out) { *out << dialog.name; }

class DialogCursorTest : public ::testing::TestWithParam<Dialog> {};

// The modes taken up again after a continue hide the cursor: the repaint must show it again
// where a name or a value is being typed.
TEST_P(DialogCursorTest, ShowsAgainAfterAContinue) {
  const Dialog& dialog = GetParam();
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {}));
  ASSERT_TRUE(Started(terminal));
  ASSERT_TRUE(terminal.Send(dialog.keys));
  ASSERT_TRUE(terminal.WaitForText(dialog.showing, kTimeoutMs));
  ASSERT_TRUE(terminal.WaitForQuiet(50));
  ASSERT_TRUE(terminal.CursorVisible()) << "the dialog shows its cursor";
  ASSERT_EQ(kill(terminal.pid(), SIGCONT), 0);
  ASSERT_TRUE(terminal.WaitForQuiet(100));
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_TRUE(terminal.WaitForText(dialog.showing, kTimeoutMs)) << terminal.ScreenText();
}

const Dialog kDialogs[] = {
    {"SaveName", "\x1b[D\x1bOQ", "File Name:"},
    {"TypedValue", "\x1bv", "#RRGGBB or R G B: "},
};
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogCursorTest, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A terminal that stops reading ---------------------------------------------------------

// The processor time the process has had, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14 || index == 15) ticks += std::stol(field);  // utime, stime
    if (index == 15) break;
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// An earlier program may leave the terminal's file description non-blocking. Where the
// terminal then stops reading for a while, a write that cannot go on waits for it instead of
// asking again at once, and the picture arrives whole once it reads again.
TEST(StalledTerminal, AWriteThatCannotGoOnWaitsWithoutSpendingTheProcessor) {
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(
      terminal.Start("/usr/bin/python3", {"-c",
                                          "import fcntl, os, sys\n"
                                          "flags = fcntl.fcntl(0, fcntl.F_GETFL)\n"
                                          "fcntl.fcntl(0, fcntl.F_SETFL, flags | os.O_NONBLOCK)\n"
                                          "os.execv(sys.argv[1], sys.argv[1:])\n",
                                          PALEDIT_BINARY}));
  ASSERT_TRUE(Started(terminal));
  // Each resize repaints the whole picture; nothing is read meanwhile, so the pty's buffer
  // fills and the program's writes find it full.
  for (int resize = 0; resize < 60; ++resize) {
    ASSERT_TRUE(terminal.Resize(resize % 2 == 0 ? 26 : 25, 80));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  double before = CpuSeconds(terminal.pid());
  std::this_thread::sleep_for(std::chrono::seconds(3));
  double spent = CpuSeconds(terminal.pid()) - before;
  EXPECT_LT(spent, 0.1) << "processor seconds in 3 s of a terminal that does not read";
  ASSERT_TRUE(terminal.Resize(25, 80));
  EXPECT_TRUE(Started(terminal)) << terminal.ScreenText();
  ASSERT_TRUE(terminal.Send("\x1b[21~"));  // F10
  std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(kTimeoutMs);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0);
}

// --- A terminal that answers nothing ------------------------------------------------------

// A program on a pseudo-terminal that answers nothing at all, not even device attributes (a
// serial line, a pipe through a tool that swallows questions): its output is read and kept.
class SilentTerminal {
 public:
  explicit SilentTerminal(const std::vector<std::string>& argv) {
    int slave = -1;
    struct winsize size = {25, 80, 0, 0};
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
      if (slave > 2) close(slave);
      close(master_);
      setenv("TERM", "xterm-256color", 1);
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(slave);
    started_ = std::chrono::steady_clock::now();
  }
  ~SilentTerminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  // Reads for up to `bound` until `text` is in the output or the program ended; the seconds
  // from the start then.
  double SecondsUntil(const std::string& text, std::chrono::seconds bound) {
    while (output_.find(text) == std::string::npos && Elapsed() < bound.count()) {
      struct pollfd input = {master_, POLLIN, 0};
      if (poll(&input, 1, 50) <= 0) continue;
      char bytes[4096];
      ssize_t count = read(master_, bytes, sizeof bytes);
      if (count <= 0) break;  // the program ended: no one holds the pty
      output_.append(bytes, static_cast<size_t>(count));
    }
    return Elapsed();
  }
  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }

 private:
  double Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  }
  int master_ = -1;
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point started_;
  std::string output_;
};

// palload says no within a second of a terminal that answers nothing.
TEST(SilentTerminal, PalloadSaysNoWithinASecond) {
  SilentTerminal terminal({PALLOAD_BINARY, std::string(SAMPLES_DIR) + "/kitty.conf"});
  double seconds = terminal.SecondsUntil("are left as they are", std::chrono::seconds(20));
  EXPECT_NE(terminal.output().find("answers no palette query"), std::string::npos)
      << terminal.output();
  EXPECT_LT(seconds, 3.0);
  int status = 0;
  ASSERT_EQ(waitpid(terminal.pid(), &status, 0), terminal.pid());
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// --- Hang-ups ------------------------------------------------------------------------------

// A terminal window closed under the program: the kernel's SIGHUP, and SIGCONT after it, while
// more SIGCONT keeps coming. Every time the program must be gone at once, the leak check of a
// sanitized build included: nothing of the exit-time machinery may run into the storm (a leak
// check that stops the process to look was seen to spin for ever). It leaves with 128 + SIGHUP,
// or with 1 where its read found the terminal gone before the signal came.
TEST(HangUp, EndsTheProgramEveryTimeEvenUnderASigcontStorm) {
  constexpr int kHangUps = 100;
  for (int run = 0; run < kHangUps; ++run) {
    ptytest::PtyTerminal terminal;
    ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {}));
    ASSERT_TRUE(terminal.WaitForText("Color (0) Black", kTimeoutMs)) << "run " << run;
    std::atomic<bool> storming{true};
    pid_t program = terminal.pid();
    std::thread storm([&] {
      while (storming) {
        kill(program, SIGCONT);
        std::this_thread::sleep_for(std::chrono::microseconds(100));  // ten thousand a second
      }
    });
    terminal.HangUp();
    std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(kTimeoutMs);
    storming = false;
    storm.join();
    ASSERT_TRUE(status.has_value()) << "still running after the hang-up, run " << run;
    EXPECT_FALSE(status->signaled) << "run " << run;
    EXPECT_TRUE(status->code == 128 + SIGHUP || status->code == 1)
        << "run " << run << ": " << status->code;
  }
}

}  // namespace
