// The full-screen platform's start-up: what was learnt of the terminal before the first
// picture, put to work, and the terminal's answers to the questions left, taken as they come
// however late, each redrawing the picture in the colours and mode it says.
#include <sys/ioctl.h>

#include <algorithm>
#include <string>

#include "platform/entry.h"
#include "platform/terminal/codec/sequences.h"
#include "platform/terminal/system/tty.h"
#include "platform/terminal/terminal.h"

namespace full_screen {

namespace {

// A terminal that takes a size request (xterm's window operation 8) grows to hold the
// picture, and gets its size back on the way out; one that does not shows the notice.
void AskForRoom() {
  struct winsize size = {};
  if (ioctl(kOutput, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row >= platform::kScreenRows && size.ws_col >= platform::kScreenColumns) return;
  std::string grow = term::WindowSizeRequest(std::max<int>(size.ws_row, platform::kScreenRows),
                                             std::max<int>(size.ws_col, platform::kScreenColumns));
  term::AddMode(grow.c_str(), term::WindowSizeRequest(size.ws_row, size.ws_col).c_str());
}

// The colour the terminal reported for VGA colour `color`, as the DAC holds it at start: the
// program, told of it, puts back what it has changed since (a key typed before the answer).
void TakeTerminalColor(int color, platform::Rgb8 reported) {
  terminal.vga.dac[terminal.vga.palette_register[color]] = platform::ToRgb6(reported);
  terminal.start_colors_found |= static_cast<uint16_t>(1u << color);
  terminal.writer.AssumePalette(color, reported);
}

// The modes the terminal's answers decide, each switched on once and undone on every way out.
void ApplyModes(const term::TerminalProfile& profile) {
  terminal.decoder.SetAltAsEighthBit(profile.alt_as_eighth_bit);
  if (profile.switch_on_meta_sends_escape && !terminal.meta_switched) {
    terminal.meta_switched = true;
    term::AddMode(term::kMetaSendsEscapeOn, term::kMetaSendsEscapeOff);
  }
  if (profile.alternate_screen_shown && !terminal.alternate_screen_shown) {
    terminal.alternate_screen_shown = true;
    term::LeaveCursorToTheTerminal();
  }
  if (terminal.mouse_on || profile.mouse == term::MouseReports::kNone) return;
  terminal.mouse_on = true;
  if (profile.mouse == term::MouseReports::kMotion) {
    term::AddMode(term::kMouseMotionReportsOn, term::kMouseMotionReportsOff);
  } else {
    term::AddMode(term::kMouseReportsOn, term::kMouseReportsOff);
  }
}

// The palette as the answers have it so far: each colour reported is taken once; once the
// proof has said whether sets show (or the guard has passed), the picture goes over to OSC 4
// or to colours carried by every cell, and back again should a later answer say otherwise.
void ApplyPaletteAnswers() {
  const term::StartupExchange& startup = terminal.startup;
  for (int color = 0; color < 16; ++color) {
    int slot = platform::AnsiSlot(color);
    if (!startup.Reported(slot) || terminal.color_taken[color]) continue;
    terminal.color_taken[color] = true;
    TakeTerminalColor(color, startup.Color(slot));
  }
  // The terminal's own three as it reported them; a theme's, started with, are kept.
  for (int which = 0; which < 3; ++which) {
    if (!startup.ReportedDefault(which) || terminal.default_taken[which]) continue;
    terminal.default_taken[which] = true;
    terminal.writer.AssumeDefaultColor(which, startup.OwnColor(which));
    if (!terminal.default_known[which]) {
      terminal.default_known[which] = true;
      terminal.default_colors[which] = platform::ToRgb6(startup.OwnColor(which));
    }
  }
  term::PaletteFound found = startup.Palette();
  if (found == term::PaletteFound::kNotYet) return;
  term::ColorMode mode = found == term::PaletteFound::kShowsChanges ? term::ColorMode::kOsc4Palette
                                                                    : terminal.profile.direct_mode;
  if (!terminal.writer.palette_held() && terminal.writer.mode() == mode) return;
  terminal.writer.HoldPalette(false);
  terminal.writer.SetMode(mode);
  terminal.writer.ForgetPalette();
  if (mode != term::ColorMode::kOsc4Palette) return;
  // What the terminal shows now is what it reported; a colour it did not report is sent.
  for (int color = 0; color < 16; ++color) {
    int slot = platform::AnsiSlot(color);
    if (startup.Reported(slot)) {
      terminal.writer.AssumePalette(color, startup.Color(slot));
    } else {
      terminal.writer.AssumeUnreported(color, terminal.vga.ShownColor(color));
    }
  }
  for (int which = 0; which < 3; ++which) {
    if (startup.ReportedDefault(which)) {
      terminal.writer.AssumeDefaultColor(which, startup.OwnColor(which));
    }
  }
}

}  // namespace

// What start-up learnt of the terminal, put to work: the colours it showed, how the picture
// reaches it, and the modes it takes, each undone on every way out. The questions left are
// asked now; their answers come while the program runs.
void ApplyProfile(const term::TerminalProfile& profile) {
  terminal.profile = profile;
  terminal.console_device = profile.console_device;
  if (profile.console_device) term::SetSpeakerConsole(kOutput);
  terminal.writer.AssumeConsoleMap(profile.console_map);
  if (profile.ask_palette_later) {
    // Nothing of the palette is sent before the terminal's own colours are known.
    terminal.writer.HoldPalette(true);
  } else {
    for (int color = 0; color < 16; ++color) {
      int slot = platform::AnsiSlot(color);
      if (profile.reported[slot]) {
        TakeTerminalColor(color, profile.colors[slot]);
      } else {
        terminal.writer.AssumeUnreported(color, terminal.vga.ShownColor(color));
      }
    }
    terminal.start_colors_found = 0;
  }
  if (profile.palette_unknown) terminal.writer.ForgetPalette();
  terminal.writer.SetMode(profile.color_mode);
  terminal.writer.SetPassthrough(profile.palette_route);
  terminal.writer.SetOsc4Pairs(profile.osc4_pairs);
  terminal.alternate_screen = profile.alternate_screen;
  if (!Console()) AskForRoom();
  if (profile.autowrap_off) term::AddMode(term::kAutowrapOff, term::kAutowrapOn);
  terminal.writer.SetShortForms(profile.short_forms);
  if (!profile.ask_later) {
    terminal.modes_taken = true;
    ApplyModes(profile);
    return;
  }
  std::string questions;
  terminal.startup.Start(profile.ask_palette_later, profile.later_modes, profile.later_mode_count,
                         term::NowMs(), &questions);
  term::WriteAll(kOutput, questions.data(), questions.size());
}

void TakeStartupReplies(uint64_t now_ms) {
  term::StartupExchange& startup = terminal.startup;
  if (!startup.Started()) return;
  std::string reply, out;
  while (terminal.decoder.NextReply(&reply)) startup.Take(reply, &out);
  if (!out.empty()) term::WriteAll(kOutput, out.data(), out.size());
  startup.Tick(now_ms);
  if (!startup.TakeNews()) return;
  terminal.picture_changed = true;
  terminal.palette_answers_waiting = true;
  if (startup.ModesSettled()) {
    term::TerminalProfile& profile = terminal.profile;
    // A late answer may still switch a mode on; the mouse is asked for once, as first found.
    term::MouseReports mouse = profile.mouse;
    term::TakeModeReports(startup.ModeReport(term::kMetaSendsEscapeMode),
                          startup.ModeReport(term::kAlternateScreenMode),
                          startup.ModeReport(term::kMouseMotionMode), &profile);
    if (terminal.modes_taken) profile.mouse = mouse;
    terminal.modes_taken = true;
    ApplyModes(profile);
  }
}

int MsUntilStartupGuard(uint64_t now_ms) { return terminal.startup.MsUntilGuard(now_ms); }

// Only here, where the program waits for a key, does the palette change under it: nothing it
// does between the answer and its wait (loading a file) can come after the colours found.
void TellStartPalette() {
  bool answers = terminal.palette_answers_waiting;
  if (answers) {
    terminal.palette_answers_waiting = false;
    ApplyPaletteAnswers();
  }
  uint16_t found = terminal.start_colors_found;
  terminal.start_colors_found = 0;
  // With no colour of the 16 found, answers may still have made the terminal's own three known.
  if (found != 0 || answers) StartPaletteArrived(found);
}

}  // namespace full_screen
