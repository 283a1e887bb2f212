#include "x11/x_program.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

XProgram::XProgram(const std::vector<std::string>& argv, const std::string& display,
                   const std::vector<std::pair<std::string, std::string>>& environment) {
  std::vector<std::string> args = argv;
  pid_ = fork();
  if (pid_ != 0) return;
  setpgid(0, 0);
  // Nothing of the test's own session leaks in: no nesting checks, no other display.
  for (const char* name : {"TMUX", "STY", "WAYLAND_DISPLAY", "COLORTERM", "TERM"}) unsetenv(name);
  setenv("DISPLAY", display.c_str(), 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  // A sanitized program hung up by its terminal while LeakSanitizer's exit check stops its
  // threads was seen to spin for ever, an orphan taking a whole core from the tests after it;
  // leaks are checked where the programs run in a pseudo-terminal of their own.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  freopen("/dev/null", "w", stdout);
  execvp(pointers[0], pointers.data());
  _exit(127);
}

XProgram::~XProgram() {
  if (pid_ <= 0) return;
  kill(-pid_, SIGTERM);
  // A terminal busy in its renderer may not get round to ending (zutty on a loaded machine):
  // two seconds, then it is killed.
  for (int waited_ms = 0; waitpid(pid_, nullptr, WNOHANG) == 0; waited_ms += 10) {
    if (waited_ms == 2000) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      return;
    }
    usleep(10000);
  }
}
