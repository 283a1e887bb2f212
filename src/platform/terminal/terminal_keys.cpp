// The full-screen platform's keyboard: what the terminal sends, decoded into BIOS keystrokes
// and mouse reports, read ahead into a queue while the program is busy.
#include <errno.h>
#include <poll.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/terminal/system/kept_keys.h"
#include "platform/terminal/system/terminfo.h"
#include "platform/terminal/system/tty.h"
#include "platform/terminal/terminal.h"

namespace full_screen {

namespace {

// Keys read ahead of the program. Beyond them the bytes wait in the terminal's own buffer, so
// a writer that never stops is held up there instead of filling this program's memory, and a
// key sent after such a stream waits for no more than these.
constexpr size_t kMaxQueuedKeys = 4096;
constexpr uint64_t kFrameMs = 20;
constexpr platform::Keystroke kCtrlZ = 0x2C1A;  // as the BIOS reports it: the Z key's scan code

// Waits up to timeout_ms (-1: as long as it takes) for input or a signal's note; true when
// the terminal has something to read (or has hung up, which the read then finds).
bool WaitForInput(int timeout_ms) {
  struct pollfd fds[2] = {{kInput, POLLIN, 0}, {terminal.wake_fd, POLLIN, 0}};
  bool ready = poll(fds, terminal.wake_fd >= 0 ? 2 : 1, timeout_ms) > 0 && fds[0].revents != 0;
  HandleSignals();
  return ready;
}

enum class Reading { kNothing, kSome, kFull };

// Hands what the terminal has sent to the decoder. Only where a poll has not just said so does
// it look first whether anything is waiting. kFull: the buffer filled, and more may wait. A
// closed terminal ends the program.
Reading ReadWaitingInput(bool known_ready) {
  struct pollfd input = {kInput, POLLIN, 0};
  if (!known_ready && poll(&input, 1, 0) <= 0) return Reading::kNothing;
  uint8_t bytes[4096];
  ssize_t count = read(kInput, bytes, sizeof bytes);
  if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) LeaveAtOnce(1);
  if (count < 0) return Reading::kNothing;
  terminal.decoder.Feed(bytes, static_cast<size_t>(count), term::NowMs());
  terminal.waited_since_read = false;
  return static_cast<size_t>(count) == sizeof bytes ? Reading::kFull : Reading::kSome;
}

void TakeDecodedKeys() {
  term::Input input;
  while (terminal.decoder.NextInput(&input)) {
    if (input.is_mouse) {
      // Beside the notice there is no picture to point at.
      if (!terminal.too_small) terminal.keys.push_back(input);
    } else if (input.key == kCtrlZ) {
      // Ctrl-Z is no key of the program's: it stops the program, as the terminal's own
      // suspend character would.
      Suspend();
    } else if (TakeKeyBesideTheNotice(input.key)) {
      terminal.keys.push_back(input);
    }
  }
}

// For the calls that want keys alone.
void DropMouseReports() {
  while (!terminal.keys.empty() && terminal.keys.front().is_mouse) terminal.keys.pop_front();
}

// Reads ahead while the queue has room. A read that did not fill the buffer took all there
// was: what comes after it the next wait finds, without a look in between.
void CollectKeys(bool input_ready = false) {
  HandleSignals();
  while (terminal.keys.size() < kMaxQueuedKeys) {
    // Taken before looking, so that "nothing waiting" holds at this moment; only a pause seen
    // that way, after waiting for input, settles a lone Escape: never the program's own
    // lateness in reading, nor the time it was busy since, when the terminal may not have run.
    uint64_t looked_ms = term::NowMs();
    Reading reading = ReadWaitingInput(input_ready);
    input_ready = false;
    if (reading == Reading::kNothing && terminal.waited_since_read) {
      terminal.decoder.Tick(looked_ms);
    }
    TakeDecodedKeys();
    TakeStartupReplies(looked_ms);
    if (reading != Reading::kFull) return;
  }
}

}  // namespace

// A pause (a tone's length) that reads ahead meanwhile: the terminal's answers are taken as
// they come, and the palette proof's colour set back at once.
void PauseReadingAhead(int milliseconds) {
  uint64_t end_ms = term::NowMs() + static_cast<uint64_t>(milliseconds);
  for (uint64_t now_ms = term::NowMs(); now_ms < end_ms; now_ms = term::NowMs()) {
    int left_ms = static_cast<int>(end_ms - now_ms);
    if (terminal.keys.size() >= kMaxQueuedKeys) {
      // The queue is full: what waits stays in the terminal's buffer.
      struct timespec pause = {left_ms / 1000, (left_ms % 1000) * 1000000L};
      nanosleep(&pause, nullptr);
      HandleSignals();
      continue;
    }
    if (WaitForInput(left_ms)) CollectKeys(true);
  }
}

// On the way out, how the terminal keeps its screens decides where the picture and the cursor
// are left, and the palette proof's colour must be set back: a program that quits before the
// terminal has answered waits a moment for it, no more.
void AwaitModeAnswers() {
  constexpr uint64_t kMostMs = 100;
  if (!terminal.startup.Started()) return;
  uint64_t end_ms = term::NowMs() + kMostMs;
  CollectKeys();
  while (!terminal.startup.ModesSettled() || terminal.startup.ProofPending()) {
    uint64_t now_ms = term::NowMs();
    if (now_ms >= end_ms) break;
    CollectKeys(WaitForInput(static_cast<int>(end_ms - now_ms)));
  }
  std::string back;
  terminal.startup.AbandonProof(&back);
  term::WriteAll(kOutput, back.data(), back.size());
}

// Standard key capabilities, and the extended ones that xterm's descriptions give Ctrl-arrows.
void DefineTerminfoKeys() {
  struct KeyCapability {
    const char* name;
    platform::Keystroke key;
  };
  static const KeyCapability kKeyCapabilities[] = {
      {"kcuu1", 0x4800}, {"kcud1", 0x5000}, {"kcub1", 0x4B00}, {"kcuf1", 0x4D00}, {"khome", 0x4700},
      {"kend", 0x4F00},  {"kpp", 0x4900},   {"knp", 0x5100},   {"kich1", 0x5200}, {"kdch1", 0x5300},
      {"kf1", 0x3B00},   {"kf2", 0x3C00},   {"kf3", 0x3D00},   {"kf4", 0x3E00},   {"kf5", 0x3F00},
      {"kf6", 0x4000},   {"kf7", 0x4100},   {"kf8", 0x4200},   {"kf9", 0x4300},   {"kf10", 0x4400},
      {"kf11", 0x8500},  {"kf12", 0x8600},  {"kLFT5", 0x7300}, {"kRIT5", 0x7400}, {"kUP5", 0x8D00},
      {"kDN5", 0x9100},
  };
  for (const KeyCapability& capability : kKeyCapabilities) {
    if (const char* sequence = terminfo::String(capability.name)) {
      terminal.decoder.Define(sequence, capability.key);
    }
  }
}

}  // namespace full_screen

using namespace full_screen;

namespace platform {

// The terminal is read only when the queue runs dry: a queued key costs no system call.
bool KeystrokeAvailable() {
  HandleSignals();
  DropMouseReports();
  if (terminal.keys.empty()) CollectKeys();
  DropMouseReports();
  return !terminal.keys.empty();
}

bool WaitForKeystrokeOrMouse(MouseReport* report) {
  HandleSignals();
  if (terminal.keys.empty()) CollectKeys();
  // Keys already waiting come before the picture: it goes out once they are taken, and once
  // a frame while they keep coming, so that a long stream of keys is not slowed by pictures
  // no one sees.
  TellStartPalette();
  if (terminal.keys.empty() || term::NowMs() - terminal.presented_ms >= kFrameMs) Present();
  // Nothing was waiting when it was last looked for: the wait comes first.
  while (terminal.keys.empty()) {
    uint64_t now_ms = term::NowMs();
    int pause_ms = terminal.decoder.MsUntilDeadline(now_ms);
    if (pause_ms >= 0 && !terminal.waited_since_read) pause_ms = term::kEscapePauseMs;
    int guard_ms = MsUntilStartupGuard(now_ms);
    if (guard_ms >= 0 && (pause_ms < 0 || guard_ms < pause_ms)) pause_ms = guard_ms;
    bool input_ready = WaitForInput(pause_ms);
    terminal.waited_since_read = true;
    CollectKeys(input_ready);
    // An answer that came meanwhile shows at once, in the colours and mode it says.
    TellStartPalette();
    if (terminal.picture_changed && terminal.keys.empty()) Present();
  }
  if (!terminal.keys.front().is_mouse) return false;
  *report = terminal.keys.front().mouse;
  terminal.keys.pop_front();
  memcpy(terminal.at_last_key, terminal.cells, sizeof terminal.cells);
  return true;
}

Keystroke ReadKeystroke() {
  MouseReport passed_over;
  while (WaitForKeystrokeOrMouse(&passed_over)) {
  }
  Keystroke key = terminal.keys.front().key;
  terminal.keys.pop_front();
  memcpy(terminal.at_last_key, terminal.cells, sizeof terminal.cells);
  return key;
}

// What was typed before now is gone, as from the BIOS's buffer, the key half read with it.
// While start-up's questions are still out, the terminal's answers may be among them: what is
// waiting is read instead, and only its keys are dropped.
void FlushTypeAhead() {
  if (terminal.startup.Started() && !terminal.startup.Complete()) {
    CollectKeys();
    term::Input dropped;
    while (terminal.decoder.NextInput(&dropped)) {
    }
  } else {
    tcflush(full_screen::kInput, TCIFLUSH);
    terminal.decoder.Discard();
  }
  terminal.keys.clear();
}

bool KeyReaches(uint8_t scan_code) {
  // Found once: the terminal does not change under the program.
  static const term::KeepingTerminal kKeeping = term::FindKeepingTerminal();
  return !term::KeptBy(kKeeping, scan_code);
}

}  // namespace platform
