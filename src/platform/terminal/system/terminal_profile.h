// What start-up learns about the terminal, worked out once as one value: from the device,
// the environment and terminfo, and from the terminal's own answers. The backend applies it;
// nothing here changes the terminal's modes or the program's state.
#pragma once

#include <stdint.h>

#include "platform/model/colors.h"
#include "platform/terminal/codec/screen_writer.h"
#include "platform/terminal/codec/sequences.h"
#include "platform/terminal/codec/start_colors.h"

namespace term {

// Which mouse reports to ask for.
enum class MouseReports {
  kNone,
  kMotion,        // the terminal knows 1002: motion with a button held, and the presses
  kPressesFirst,  // it did not say: presses and releases (1000) asked for first, which it may know
};

struct TerminalProfile {
  ColorMode color_mode = ColorMode::kOsc4Palette;
  Passthrough palette_route = Passthrough::kNone;  // how OSC 4 reaches the palette shown
  bool osc4_pairs = false;                         // the terminal takes several slots in one OSC 4
  // The Linux console device itself, reached by ioctl: its speaker is ours, and its colour
  // map was read into `console_map`.
  bool console_device = false;
  uint8_t console_map[kConsoleMapBytes] = {};
  // The colours the terminal showed at start, by ANSI slot, where it said.
  bool reported[16] = {};
  platform::Rgb8 colors[16] = {};
  // An earlier program's escape may have changed the console's colours without its map: the
  // first picture sets all 16.
  bool palette_unknown = false;
  // The terminal answered the palette's questions' fences in time, and so is asked its modes.
  bool answers_fence = true;

  // The questions left to a StartupExchange, asked while the program runs: the palette's
  // (`color_mode` is then kOsc4Palette with the palette held until the answers say) and the
  // modes'. `direct_mode`: the mode for a terminal whose palette cannot be set.
  bool ask_later = false;
  bool ask_palette_later = false;
  int later_modes[3] = {};
  int later_mode_count = 0;
  ColorMode direct_mode = ColorMode::kTrueColor;
  bool wants_mouse = false;

  // terminfo names an alternate screen; `alternate_screen_shown`: the terminal says it shows
  // it, so leaving it puts the shell's screen and cursor back.
  bool alternate_screen = false;
  bool alternate_screen_shown = false;
  // Alt with a letter comes as the letter with its eighth bit set (xterm and mlterm as they
  // come, and the multiplexers inside them), once meta-sends-escape is switched on where
  // `switch_on_meta_sends_escape` says so.
  bool alt_as_eighth_bit = false;
  bool switch_on_meta_sends_escape = false;
  MouseReports mouse = MouseReports::kNone;
  // The terminal wraps as soon as a character fills the last column (am without xenl), so
  // autowrap is off while the program runs.
  bool autowrap_off = false;
  ShortForms short_forms;
};

// Asks the terminal read on `in_fd` and written on `out_fd`, which must be in raw mode with
// nothing else reading it; the console is never asked anything, it would print the question.
// With `ask_later`, a terminal that is no multiplexer's (which answer at once, for themselves)
// is asked nothing here: its questions are listed in the profile instead.
TerminalProfile ProbeTerminal(int in_fd, int out_fd, bool ask_later = false);
// What the terminal reported of its modes (DECRPM values, -1 where it did not say), into
// `profile`: Alt's form, the alternate screen, the mouse's reports.
void TakeModeReports(int meta, int alternate, int motion, TerminalProfile* profile);

// What the terminal that TERM names promises; nothing where TERM has no description.
ShortForms ShortFormsFromTerminfo();

}  // namespace term
