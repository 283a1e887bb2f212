// palload --all's choice of the terminals to set, from what /proc tells of each, and the
// finding itself on a pseudo-terminal of the test's own.
#include "palload/all_terminals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using palload::Choice;
using palload::Choose;
using palload::TerminalDevice;
using palload::Way;

constexpr uid_t kUser = 1000;

TEST(AllTerminals, ChoosesByOwnerHolderTermAndConsole) {
  struct Case {
    const char* what;
    uid_t owner;
    std::vector<std::string> holders;
    std::vector<std::string> terms;
    bool console;
    Way way;
    const char* why;  // the start of the reason, for a skip
  };
  const Case kCases[] = {
      {"an xterm", kUser, {"xterm"}, {"xterm"}, false, Way::kOsc4Pairs, ""},
      {"gnome-terminal's server, its name cut at 15",
       kUser,
       {"gnome-terminal-"},
       {},
       false,
       Way::kOsc4Pairs,
       ""},
      {"kitty", kUser, {"kitty"}, {"xterm-kitty"}, false, Way::kOsc4Pairs, ""},
      {"a tmux pane", kUser, {"tmux: server"}, {"screen"}, false, Way::kOsc4Each, ""},
      {"st reads one pair a sequence", kUser, {"st"}, {"st-256color"}, false, Way::kOsc4Each, ""},
      {"alacritty", kUser, {"alacritty"}, {}, false, Way::kOsc4Each, ""},
      {"a known terminal beside a child that kept the master",
       kUser,
       {"sh", "urxvt"},
       {},
       false,
       Way::kOsc4Pairs,
       ""},
      {"another user's xterm", 1001, {"xterm"}, {"xterm"}, false, Way::kLeave, ""},
      {"another user's console", 0, {}, {"linux"}, true, Way::kLeave, ""},
      {"the user's console", kUser, {}, {"linux"}, true, Way::kConsole, ""},
      {"Konsole", kUser, {"konsole"}, {"xterm-256color"}, false, Way::kSkip, "Konsole does not"},
      {"an ssh session", kUser, {"sshd"}, {"xterm-256color"}, false, Way::kSkip, "an ssh session"},
      {"GNU screen's window", kUser, {"screen"}, {"screen"}, false, Way::kSkip, "a GNU screen"},
      {"a program's own pty",
       kUser,
       {"python3"},
       {"xterm"},
       false,
       Way::kSkip,
       "held by python3, not a terminal"},
      {"a holder that cannot be seen",
       kUser,
       {},
       {"xterm"},
       false,
       Way::kSkip,
       "what holds it cannot be seen"},
      {"a dumb TERM in an xterm",
       kUser,
       {"xterm"},
       {"xterm", "dumb"},
       false,
       Way::kSkip,
       "TERM there is dumb"},
      {"a dumb TERM on the console", kUser, {}, {"dumb"}, true, Way::kSkip, "TERM there is dumb"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TerminalDevice device;
    device.path = c.console ? "/dev/tty3" : "/dev/pts/7";
    device.console = c.console;
    device.owner = c.owner;
    device.holders = c.holders;
    device.terms = c.terms;
    Choice choice = Choose(device, kUser);
    EXPECT_EQ(static_cast<int>(choice.way), static_cast<int>(c.way));
    EXPECT_EQ(choice.why.rfind(c.why, 0), 0u) << choice.why;
    EXPECT_EQ(choice.why.empty(), c.way != Way::kSkip) << choice.why;
  }
}

// A pseudo-terminal that the test holds, with a shell on it that has a TERM of its own: found
// under its name, owned by the test's user, held by the test and with that TERM.
TEST(AllTerminals, FindsAPseudoTerminalWithItsHolderAndTerm) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string path = ptsname(master);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int slave = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) _exit(127);
    dup2(slave, 0);
    dup2(slave, 1);
    setenv("TERM", "term-of-the-test", 1);
    execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::ifstream comm_file("/proc/self/comm");
  std::string comm;
  std::getline(comm_file, comm);
  // The child is on the terminal once it runs sleep.
  TerminalDevice found;
  for (int tries = 0; tries < 200 && found.terms.empty(); ++tries) {
    usleep(10000);
    for (const TerminalDevice& device : palload::FindTerminalDevices()) {
      if (device.path == path) found = device;
    }
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(master);
  ASSERT_EQ(found.path, path) << "not found";
  EXPECT_FALSE(found.console);
  EXPECT_EQ(found.owner, getuid());
  EXPECT_EQ(found.holders, std::vector<std::string>{comm});
  EXPECT_EQ(found.terms, std::vector<std::string>{"term-of-the-test"});
}

// Another instance of /dev/pts, as a container or a namespace has, numbers its terminals
// from 0 as ours does: a program there holding the master of its own terminal of our
// terminal's number is not our terminal's holder.
TEST(AllTerminals, AMasterOfAnotherPtsInstanceIsNotOurs) {
  if (geteuid() != 0) GTEST_SKIP() << "a /dev/pts instance of the test's own needs root";
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string path = ptsname(master);
  std::string number = path.substr(path.rfind('/') + 1);
  // Opens terminals of its own instance up to our terminal's number and holds them.
  std::string script =
      "mount -t devpts -o newinstance,ptmxmode=0666 devpts /dev/pts && "
      "mount --bind /dev/pts/ptmx /dev/ptmx && exec " PYTHON3_BINARY
      " -c 'import os, pty, sys, time\n"
      "held = [pty.openpty() for _ in range(" +
      number +
      " + 1)]\n"
      "print(os.ttyname(held[-1][1]), flush=True)\n"
      "time.sleep(30)'";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    dup2(ready[1], 1);
    execlp("unshare", "unshare", "--mount", "sh", "-c", script.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  // The name and its newline, which a pipe may hand over in more than one read.
  std::string line;
  char byte;
  while ((line.empty() || line.back() != '\n') && line.size() < 64 &&
         read(ready[0], &byte, 1) == 1) {
    line += byte;
  }
  close(ready[0]);
  TerminalDevice found;
  for (const TerminalDevice& device : palload::FindTerminalDevices()) {
    if (device.path == path) found = device;
  }
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  close(master);
  ASSERT_FALSE(line.empty()) << "the other instance's terminals were not opened";
  ASSERT_EQ(line, path + "\n") << "the other instance's terminal has our number";
  ASSERT_EQ(found.path, path);
  std::ifstream comm_file("/proc/self/comm");
  std::string comm;
  std::getline(comm_file, comm);
  EXPECT_EQ(found.holders, std::vector<std::string>{comm});
}

}  // namespace
