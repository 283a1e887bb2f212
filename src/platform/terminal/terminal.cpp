// The platform on a terminal: the terminal's 16-colour palette is the VGA's DAC, its screen
// the text screen, its keyboard the BIOS keyboard. This file starts it and ends it; the
// picture and the keys have files of their own.
#include "platform/terminal/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/entry.h"
#include "platform/platform.h"
#include "platform/terminal/codec/sequences.h"
#include "platform/terminal/system/command_line.h"
#include "platform/terminal/system/palette_access.h"
#include "platform/terminal/system/signals.h"
#include "platform/terminal/system/terminal_profile.h"
#include "platform/terminal/system/tty.h"
#include "platform/terminal/terminal_program.h"

namespace full_screen {

Terminal terminal;

namespace {

constexpr platform::Keystroke kF10 = 0x4400;
constexpr platform::Keystroke kAltX = 0x2D00;  // F10's stand-in where the terminal keeps F10

const char* startup_file = nullptr;

// After a stop, or whatever else the terminal went through meanwhile: its modes, the picture
// and the palette as edited come back whole.
void Resume() {
  term::EnterModes(kInput, kOutput);
  term::SetLeavingCursor(terminal.cursor_row, terminal.cursor_column);
  terminal.writer.ForgetPalette();
  uint8_t map[term::kConsoleMapBytes];
  if (terminal.writer.mode() == term::ColorMode::kConsoleIoctl && term::ReadConsoleMap(kOutput, map)) {
    terminal.writer.AssumeConsoleMap(map);
  }
  FitToWindow();
  Present();
}

// Beside the notice nothing of the program was drawn: a clean screen, and what it said.
[[noreturn]] void LeaveBesideTheNotice(int code, const std::string& parting) {
  if (terminal.alternate_screen) LeaveTerminal(code, parting);
  std::string out = std::string(term::kResetAttributes) + term::kCursorHome + term::kEraseScreen;
  terminal.writer.AppendUnchangedResets(terminal.vga, &out);
  out += parting;
  term::WriteAll(kOutput, out.data(), out.size());
  term::SetLeavingCursor(static_cast<int>(std::count(parting.begin(), parting.end(), '\n')), 0);
  LeaveTerminal(code);
}

// Anything written to standard error would land in the middle of the picture.
void SilenceStandardError() {
  if (!isatty(STDERR_FILENO)) return;
  int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_device < 0) return;
  terminal.saved_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  dup2(null_device, STDERR_FILENO);
  close(null_device);
}

}  // namespace

bool Console() {
  term::ColorMode mode = terminal.writer.mode();
  return mode == term::ColorMode::kConsoleEscape || mode == term::ColorMode::kConsoleIoctl;
}

// Job control as full-screen programs do it: the terminal as it was found while stopped, the
// shell's prompt below the picture.
void Suspend() {
  struct winsize size = {};
  ioctl(kOutput, TIOCGWINSZ, &size);
  term::SetLeavingCursor(size.ws_row > 0 ? size.ws_row - 1 : platform::kScreenRows - 1, 0);
  term::LeaveModes();
  term::StopAsJobControlDoes();
  term::TakeContinued();
  Resume();
}

// While the notice shows, F10 or Alt-X leaves at once and Ctrl-C goes to the program, which breaks
// off; every other key is dropped, for the picture it would act on is not there.
bool TakeKeyBesideTheNotice(platform::Keystroke key) {
  if (!terminal.too_small || key == platform::kCtrlBreak) return true;
  if (key == kF10 || key == kAltX) LeaveBesideTheNotice(0, "");
  return false;
}

// Acts on what the signal handlers noted.
void HandleSignals() {
  if (!term::SignalsNoted()) return;
  term::DrainWakeups();
  if (int signal_number = term::PendingTerminationSignal()) {
    // Where the terminal is still there, it is left as the program would leave it on a break:
    // a colour-vision view gives back the palette, which is shown before the way out.
    if (signal_number != SIGHUP && terminal.before_end != nullptr) {
      terminal.before_end();
      Present();
    }
    LeaveAtOnce(128 + signal_number);
  }
  if (term::TakeStopRequest()) Suspend();
  if (term::TakeContinued()) Resume();
  if (term::TakeResize()) {
    FitToWindow();
    Present();
  }
}

// `parting`, the program's last words, goes to the screen that is left to the user.
// Ended from outside (a signal, a hang-up among them), while the kernel's SIGHUP and SIGCONT
// may still be arriving: the terminal restored, and then nothing of the exit-time machinery (a
// sanitizer's leak check stops the process to look, and a SIGCONT would leave it spinning).
[[noreturn]] void LeaveAtOnce(int code) {
  term::LeaveModes();
  _exit(code);
}

[[noreturn]] void LeaveTerminal(int code, const std::string& parting) {
  term::LeaveModes();
  term::WriteAll(kOutput, parting.data(), parting.size());
  if (terminal.saved_stderr >= 0) dup2(terminal.saved_stderr, STDERR_FILENO);
  exit(code);
}

}  // namespace full_screen

using namespace full_screen;

namespace platform {

const char* StartupFile() { return full_screen::startup_file; }

void SetBeforeEnd(void (*before_end)()) { terminal.before_end = before_end; }

void SpeakerOn(uint16_t hertz) {
  Present();
  // The console's speaker where it is ours to use; otherwise the bell, whose pitch and
  // length the console lets us choose, once the length is known.
  if (terminal.console_device && hertz > 0 && ioctl(kOutput, KIOCSOUND, 1193182 / hertz) == 0) {
    return;
  }
  if (Console()) {
    terminal.console_bell_hertz = hertz;
  } else {
    term::WriteAll(kOutput, "\a", 1);
  }
}

void SpeakerOff() {
  if (terminal.console_device) ioctl(kOutput, KIOCSOUND, 0);
  terminal.console_bell_hertz = 0;
}

void Delay(uint16_t milliseconds) {
  Present();
  if (terminal.console_bell_hertz != 0) {
    // Pitch and length for this bell, then the console's defaults again for everyone else's.
    std::string bell = term::ConsoleBell(terminal.console_bell_hertz, milliseconds);
    term::WriteAll(kOutput, bell.data(), bell.size());
    terminal.console_bell_hertz = 0;
  }
  PauseReadingAhead(milliseconds);
}

uint32_t TimeOfDay() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  return static_cast<uint32_t>((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 100 +
                               now.tv_nsec / 10000000);
}

void Exit(uint8_t code) {
  AwaitModeAnswers();
  std::string parting = PartingText();
  if (terminal.too_small) LeaveBesideTheNotice(code, parting);
  // The last picture too, for its palette: the shell's screen comes back in it.
  PresentLastScreen();
  LeaveTerminal(code, terminal.alternate_screen ? parting : "");
}

}  // namespace platform

void term::StartWithDefaultColor(int which, platform::Rgb8 color) {
  terminal.default_known[which] = true;
  terminal.default_colors[which] = platform::ToRgb6(color);
  terminal.writer.StartDefaultColor(which, color);
}

int term::RunFullScreen(const ProgramUsage& usage, const char* startup_file) {
  using namespace full_screen;
  if (!isatty(kInput) || !isatty(kOutput)) {
    fprintf(stderr, "%s: standard input and output must be a terminal\n", usage.name);
    return 1;
  }
  if (term::RefuseTerminalWithoutCursorAddressing(usage)) return 1;
  terminal.program_name = usage.name;
  full_screen::startup_file = startup_file;
  // The handlers first: from the moment the modes change, every way out undoes them.
  terminal.wake_fd = term::InstallSignalHandlers();
  if (!term::EnterModes(kInput, kOutput)) {
    fprintf(stderr, "%s: cannot switch the terminal to raw mode\n", usage.name);
    return 1;
  }
  SilenceStandardError();
  DefineTerminfoKeys();

  terminal.vga.Reset();
  for (auto& row : terminal.cells) {
    for (auto& cell : row) cell = platform::MakeCell(' ', 0x07);
  }
  memcpy(terminal.at_last_key, terminal.cells, sizeof terminal.cells);
  terminal.writer.SetOwnColorCells(&terminal.own_colors);
  // What the terminal answers comes while the program runs: the first picture is drawn with
  // what its kind and description say, and redrawn as the answers arrive.
  ApplyProfile(term::ProbeTerminal(kInput, kOutput, /*ask_later=*/true));
  // The whole terminal is cleared, since the program draws only its top-left 80×25. The first
  // picture is the program's first screen, presented when it first waits.
  FitToWindow();
  platform::Exit(static_cast<uint8_t>(ProgramMain()));
}
