#include "platform/terminal/tty.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <initializer_list>

namespace term {

namespace {

int raw_fd = -1;
struct termios saved_modes;
// Written from a signal handler, so a fixed buffer rather than a string.
char restore_sequence[64];
size_t restore_length;
volatile sig_atomic_t raw_mode_on;

void RestoreOnSignal(int signal_number) {
  LeaveRawMode();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace

bool EnterRawMode(int fd) {
  if (tcgetattr(fd, &saved_modes) != 0) return false;
  struct termios raw = saved_modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSAFLUSH, &raw) != 0) return false;
  raw_fd = fd;
  raw_mode_on = 1;
  return true;
}

void SetRestoreSequence(const char* bytes, size_t count) {
  if (count > sizeof restore_sequence) count = sizeof restore_sequence;
  memcpy(restore_sequence, bytes, count);
  restore_length = count;
}

void LeaveRawMode() {
  if (!raw_mode_on) return;
  raw_mode_on = 0;
  WriteAll(STDOUT_FILENO, restore_sequence, restore_length);
  tcsetattr(raw_fd, TCSADRAIN, &saved_modes);
}

void InstallRestoreHandlers() {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                            SIGABRT}) {
    struct sigaction action = {};
    action.sa_handler = RestoreOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

bool WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace term
