#include "platform/terminal/tty.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/terminal/terminfo.h"

namespace term {

namespace {

using Mode = TerminalMode;

// Everything LeaveModes needs is ready in fixed buffers, as a signal handler uses it.
int input_fd = -1;
int output_fd = -1;
struct termios saved_modes;
bool modes_saved = false;
char set_sequence[512];
size_t set_length;
char undo_sequence[512];
size_t undo_length;
char leaving_cursor[16] = "\x1b[1;1H";  // CUP
volatile sig_atomic_t cursor_put_back_by_terminal;
volatile sig_atomic_t modes_on;
volatile sig_atomic_t speaker_console = -1;

volatile sig_atomic_t signals_noted;
volatile sig_atomic_t termination_signal;
volatile sig_atomic_t resized;
volatile sig_atomic_t stop_requested;
volatile sig_atomic_t continued;
int wake_pipe[2] = {-1, -1};

// In the order they are set; undone the other way round.
const Mode kModes[] = {
    // The alternate screen: leaving it gives the shell's screen back, in the edited palette.
    {"smcup", "rmcup", Mode::kAlternateScreen},
    {"\x1b[?25l", "\x1b[?25h"},  // DECTCEM: hidden until the program shows its own cursor
    {"", "\x1b[m"},              // the program draws in its own attributes; SGR 0 at the end
    // Keypad transmit: the keys terminfo names are the keys that come (st's Delete is
    // terminfo's kdch1 only in this mode).
    {"smkx", "rmkx", Mode::kFromTerminfo},
};

// xterm's descriptions push the window title on entering the alternate screen and pop it on
// leaving (XTWINOPS 22 and 23). The program never sets a title, so there is none to keep:
// the capability without them, in `buffer`.
const char* WithoutTitleStack(const char* capability, char* buffer, size_t capacity) {
  if (!capability || strlen(capability) >= capacity) return capability;
  strcpy(buffer, capability);
  for (const char* title : {"\x1b[22;0;0t", "\x1b[23;0;0t"}) {
    size_t length = strlen(title);
    for (char* at = strstr(buffer, title); at; at = strstr(at, title)) {
      memmove(at, at + length, strlen(at + length) + 1);
    }
  }
  return buffer;
}

// The bytes of one side of a mode; `buffer` holds them where they are made here.
const char* Resolve(const char* text, Mode::Source source, char (&buffer)[64]) {
  switch (source) {
    case Mode::kBytes:
      return text;
    case Mode::kFromTerminfo:
      return terminfo::String(text);
    case Mode::kAlternateScreen:
      return WithoutTitleStack(terminfo::String(text), buffer, sizeof buffer);
  }
  return nullptr;
}

bool Append(const char* bytes, char* buffer, size_t capacity, size_t* length) {
  size_t count = strlen(bytes);
  if (*length + count > capacity) return false;
  memcpy(buffer + *length, bytes, count);
  *length += count;
  return true;
}

// The list as this terminal takes it: the set sequences in order, the undo sequences reversed.
void ResolveModes() {
  set_length = undo_length = 0;
  constexpr size_t kCount = sizeof kModes / sizeof kModes[0];
  const char* undos[kCount];
  static char made[kCount][2][64];
  size_t used = 0;
  for (size_t index = 0; index < kCount; ++index) {
    const Mode& mode = kModes[index];
    const char* set = Resolve(mode.set, mode.source, made[index][0]);
    const char* undo = Resolve(mode.undo, mode.source, made[index][1]);
    if (!set || !undo) continue;
    if (!Append(set, set_sequence, sizeof set_sequence, &set_length)) break;
    undos[used++] = undo;
  }
  while (used > 0) {
    if (!Append(undos[--used], undo_sequence, sizeof undo_sequence, &undo_length)) break;
  }
}

char* AppendDecimal(unsigned value, char* out) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

void Note(volatile sig_atomic_t* flag, sig_atomic_t value) {
  int saved_errno = errno;
  *flag = value;
  signals_noted = 1;
  char byte = 0;
  ssize_t ignored = write(wake_pipe[1], &byte, 1);  // a full pipe already wakes the reader
  (void)ignored;
  errno = saved_errno;
}

void NoteTermination(int signal_number) {
  if (termination_signal == 0) Note(&termination_signal, signal_number);
}
void NoteResize(int) { Note(&resized, 1); }
void NoteStop(int) { Note(&stop_requested, 1); }
void NoteContinue(int) { Note(&continued, 1); }

// After a crash nothing of the program can be trusted to run again: restore right here with
// async-signal-safe calls only, then let the signal do what it would have done.
void RestoreAndCrash(int signal_number) {
  LeaveModes();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// No echo, no line editing, no signals from keys (Ctrl-C arrives as a byte), no output
// processing.
struct termios RawFrom(struct termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_cflag |= CS8;
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

bool EnterModes(int input, int output) {
  bool again = modes_saved;
  if (!again) {
    if (tcgetattr(input, &saved_modes) != 0) return false;
    modes_saved = true;
    input_fd = input;
    output_fd = output;
    ResolveModes();
  }
  struct termios raw = RawFrom(saved_modes);
  // At start, what was typed at the shell's prompt is not for the program; after a stop,
  // keys that came while the program was stopped are.
  if (tcsetattr(input, again ? TCSADRAIN : TCSAFLUSH, &raw) != 0) return false;
  modes_on = 1;
  WriteAll(output_fd, set_sequence, set_length);
  return true;
}

bool WithRawInput(int fd, const std::function<void()>& exchange) {
  struct termios found;
  if (tcgetattr(fd, &found) != 0) return false;
  struct termios raw = RawFrom(found);
  if (tcsetattr(fd, TCSAFLUSH, &raw) != 0) return false;
  exchange();
  tcsetattr(fd, TCSADRAIN, &found);
  return true;
}

bool AddMode(const char* set, const char* undo) {
  size_t set_count = strlen(set), undo_count = strlen(undo);
  if (set_length + set_count > sizeof set_sequence ||
      undo_length + undo_count > sizeof undo_sequence) {
    return false;
  }
  // A crash handler must not find the sequences half changed.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  memmove(undo_sequence + undo_count, undo_sequence, undo_length);
  memcpy(undo_sequence, undo, undo_count);
  undo_length += undo_count;
  memcpy(set_sequence + set_length, set, set_count);
  set_length += set_count;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return WriteAll(output_fd, set, set_count);
}

void SetLeavingCursor(int row, int column) {
  char position[sizeof leaving_cursor];
  char* end = position;
  *end++ = '\x1b';
  *end++ = '[';
  end = AppendDecimal(static_cast<unsigned>(row + 1), end);
  *end++ = ';';
  end = AppendDecimal(static_cast<unsigned>(column + 1), end);
  *end++ = 'H';
  *end++ = '\0';
  // A signal may read it meanwhile: the last byte stays the terminating zero throughout.
  memcpy(leaving_cursor, position, static_cast<size_t>(end - position));
}

void LeaveCursorToTheTerminal() { cursor_put_back_by_terminal = 1; }

void SetSpeakerConsole(int fd) { speaker_console = fd; }

void LeaveModes() {
  // A signal between a tone's start and its end must not leave the console beeping.
  if (speaker_console >= 0) ioctl(speaker_console, KIOCSOUND, 0);
  if (!modes_on) return;
  modes_on = 0;
  if (!cursor_put_back_by_terminal) WriteAll(output_fd, leaving_cursor, strlen(leaving_cursor));
  WriteAll(output_fd, undo_sequence, undo_length);
  tcsetattr(input_fd, TCSADRAIN, &saved_modes);
}

int InstallSignalHandlers() {
  if (pipe(wake_pipe) != 0) return -1;
  for (int fd : wake_pipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                            SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT}) {
    Handle(signal_number, NoteTermination);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    Handle(signal_number, NoteTermination);
  }
  for (int signal_number : {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGXCPU, SIGSYS}) {
    Handle(signal_number, RestoreAndCrash);
  }
  signal(SIGXFSZ, SIG_IGN);
  Handle(SIGWINCH, NoteResize);
  Handle(SIGTSTP, NoteStop);
  Handle(SIGCONT, NoteContinue);
  return wake_pipe[0];
}

bool SignalsNoted() { return signals_noted != 0; }

void DrainWakeups() {
  signals_noted = 0;
  char bytes[64];
  while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

int PendingTerminationSignal() { return termination_signal; }

namespace {
bool Take(volatile sig_atomic_t* flag) {
  bool was_set = *flag != 0;
  *flag = 0;
  return was_set;
}
}  // namespace

bool TakeResize() { return Take(&resized); }
bool TakeStopRequest() { return Take(&stop_requested); }
bool TakeContinued() { return Take(&continued); }

void StopAsJobControlDoes() {
  // SIGTSTP's own default stops the process and tells the shell it was a stop from the
  // keyboard; in an orphaned process group the kernel drops it, as no one could continue us.
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  Handle(SIGTSTP, NoteStop);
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

bool ReadUntil(int fd, int timeout_ms, size_t chunk,
               const std::function<bool(const uint8_t* bytes, size_t count)>& take) {
  uint8_t bytes[512];
  if (chunk > sizeof bytes) chunk = sizeof bytes;
  uint64_t deadline = NowMs() + static_cast<uint64_t>(timeout_ms);
  for (;;) {
    uint64_t now = NowMs();
    if (now >= deadline) return false;
    struct pollfd input = {fd, POLLIN, 0};
    int ready = poll(&input, 1, static_cast<int>(deadline - now));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    ssize_t count = read(fd, bytes, chunk);
    if (count > 0) {
      if (take(bytes, static_cast<size_t>(count))) return true;
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      return false;  // the terminal hung up
    }
  }
}

}  // namespace term
