#include "platform/terminal/tty.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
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
volatile sig_atomic_t speaker_console = -1;
volatile sig_atomic_t termination_signal;
volatile sig_atomic_t resized;
int wake_pipe[2] = {-1, -1};

void Wake() {
  int saved_errno = errno;
  char byte = 0;
  ssize_t ignored = write(wake_pipe[1], &byte, 1);  // a full pipe already wakes the reader
  (void)ignored;
  errno = saved_errno;
}

void NoteTermination(int signal_number) {
  termination_signal = signal_number;
  Wake();
}

void NoteResize(int) {
  resized = 1;
  Wake();
}

// After a crash nothing of the program can be trusted to run again: restore right here with
// async-signal-safe calls only, then let the signal do what it would have done.
void RestoreAndCrash(int signal_number) {
  LeaveRawMode();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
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

void SetSpeakerConsole(int fd) { speaker_console = fd; }

void LeaveRawMode() {
  // A signal between a tone's start and its end must not leave the console beeping.
  if (speaker_console >= 0) ioctl(speaker_console, KIOCSOUND, 0);
  if (!raw_mode_on) return;
  raw_mode_on = 0;
  WriteAll(STDOUT_FILENO, restore_sequence, restore_length);
  tcsetattr(raw_fd, TCSADRAIN, &saved_modes);
}

int InstallSignalHandlers() {
  if (pipe(wake_pipe) != 0) return -1;
  for (int fd : wake_pipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) Handle(signal_number, NoteTermination);
  Handle(SIGWINCH, NoteResize);
  for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    Handle(signal_number, RestoreAndCrash);
  }
  return wake_pipe[0];
}

int PendingTerminationSignal() { return termination_signal; }

bool TakeResize() {
  bool was_resized = resized != 0;
  resized = 0;
  return was_resized;
}

void DrainWakeups() {
  char bytes[64];
  while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

uint64_t NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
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
