// The full-screen platform on a terminal, shared by its three files: terminal.cpp starts it
// and ends it, terminal_screen.cpp draws, terminal_keys.cpp reads the keyboard. Nothing
// outside them includes this.
#pragma once

#include <stdint.h>
#include <unistd.h>

#include <deque>
#include <string>

#include "platform/model/vga_model.h"
#include "platform/platform.h"
#include "platform/terminal/codec/key_decoder.h"
#include "platform/terminal/codec/screen_writer.h"
#include "platform/terminal/codec/start_colors.h"
#include "platform/terminal/codec/startup_exchange.h"
#include "platform/terminal/system/terminal_profile.h"

namespace full_screen {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;

struct Terminal {
  const char* program_name = "";  // as the notice calls it
  void (*before_end)() = nullptr;  // what the program does before a termination signal ends it
  platform::VgaModel vga;
  term::CellBuffer cells;
  // The cells when the program last took a key: what it writes after that, on its way out,
  // is its parting word ("^C", the fatal message).
  term::CellBuffer at_last_key;
  int cursor_row = 0, cursor_column = 0;
  bool cursor_hidden = false;
  term::ScreenWriter writer;
  term::KeyDecoder decoder;
  std::deque<term::Input> keys;  // and mouse reports, in the order they came
  int wake_fd = -1;              // becomes readable when a signal left a note
  bool console_device = false;   // the Linux console itself, reached by ioctl
  bool too_small = false;        // below 80×25 the notice stands in for the picture
  // The picture is on the terminal's alternate screen, which leaving gives the shell's back.
  bool alternate_screen = false;
  // The terminal said it shows that screen: what is drawn there goes when the program does.
  bool alternate_screen_shown = false;
  std::string notice;  // the notice, until it is presented
  int saved_stderr = -1;
  uint16_t console_bell_hertz = 0;  // a console bell waiting for its length
  uint64_t presented_ms = 0;        // when the picture last went out
  // The terminal's own text, background and cursor colours as the program has them, where
  // known; the cells it shows in them, and where its cursor, hidden, stands for the cursor's.
  bool default_known[3] = {};
  platform::Rgb6 default_colors[3] = {};
  term::ScreenWriter::OwnColorCells own_colors = {};
  int own_cursor_row = -1, own_cursor_column = -1;
  bool waited_since_read = false;   // for input, since input was last read

  // Start-up: what was learnt before the first picture, the questions still out, and what of
  // their answers has been put to work.
  term::TerminalProfile profile;
  term::StartupExchange startup;
  bool color_taken[16] = {};
  bool default_taken[3] = {};  // the terminal's own text, background, cursor reported
  bool modes_taken = false, meta_switched = false, mouse_on = false;
  bool picture_changed = false;          // the answers changed what the picture looks like
  bool palette_answers_waiting = false;  // to be put to work at the next wait for a key
  uint16_t start_colors_found = 0;  // colours the program's start palette gained, bit i colour i
};
extern Terminal terminal;

// terminal_screen.cpp
term::CursorView Cursor();
// Everything the program drew since the last time goes out in one write.
void Present();
// The last picture as the program leaves it; see terminal_screen.cpp.
void PresentLastScreen();
// The picture fitted to the window as it is now, or the notice where it does not fit.
void FitToWindow();
// The characters the program put since it last took a key, for the screen left to the user.
std::string PartingText();

// terminal_keys.cpp
// The keys the terminal's description names, for the decoder.
void DefineTerminfoKeys();
// Waits, reading the terminal ahead meanwhile.
void PauseReadingAhead(int milliseconds);
// Waits a moment, on the way out, for the answers to the modes' and the proof's questions.
void AwaitModeAnswers();

// terminal_startup.cpp
// What start-up learnt before the first picture, put to work; the questions left are asked.
void ApplyProfile(const term::TerminalProfile& profile);
// The terminal's replies that the decoder set aside, and the time, for the questions still out.
void TakeStartupReplies(uint64_t now_ms);
// ms until the start-up's guard, for a wait; -1 for none.
int MsUntilStartupGuard(uint64_t now_ms);
// The palette's answers put to work, and the program told of a start palette that arrived,
// where it asked to be told.
void TellStartPalette();

// terminal.cpp
bool Console();
// Acts on what the signal handlers noted.
void HandleSignals();
void Suspend();
// While the notice shows, only F10, Alt-X and Ctrl-C act; false for a key to drop.
bool TakeKeyBesideTheNotice(platform::Keystroke key);
// Ends the program; `parting`, its last words, goes to the screen that is left to the user.
[[noreturn]] void LeaveTerminal(int code, const std::string& parting = "");
// Ends the program from outside: a signal, or the terminal gone.
[[noreturn]] void LeaveAtOnce(int code);

}  // namespace full_screen
