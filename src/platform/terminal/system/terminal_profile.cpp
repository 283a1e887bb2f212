#include "platform/terminal/system/terminal_profile.h"

#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/terminal/system/environment.h"
#include "platform/terminal/system/palette_access.h"
#include "platform/terminal/system/palette_probe.h"
#include "platform/terminal/system/terminfo.h"

namespace term {

namespace {

// xterm and mlterm, as they come, send Alt as the character's eighth bit; so do tmux and GNU
// screen inside them, which hand on what they get, and on their environment too.
bool SendsAltAsEighthBit() {
  return EnvironmentSays("XTERM_VERSION", nullptr) || EnvironmentSays("MLTERM", nullptr);
}

ColorMode DirectColorMode() {
  // GNU screen 4 hands on no 24-bit colour, and 256 colours only where its TERM has them.
  if (FindMultiplexer() == Multiplexer::kScreen) {
    return terminfo::Number("colors") >= 256 ? ColorMode::kColor256 : ColorMode::kColor16;
  }
  return EnvironmentSays("COLORTERM", "truecolor") || EnvironmentSays("COLORTERM", "24bit") ||
                 terminfo::Flag("RGB") || terminfo::Flag("Tc")
             ? ColorMode::kTrueColor
             : ColorMode::kColor256;
}

void TakeConsoleMap(TerminalProfile* profile) {
  for (int slot = 0; slot < 16; ++slot) {
    const uint8_t* entry = profile->console_map + 3 * slot;
    profile->reported[slot] = true;
    profile->colors[slot] = platform::Rgb8{entry[0], entry[1], entry[2]};
  }
}

// OSC 4 only where the terminal was seen to take a change; the console is never asked.
void FindColorMode(int in_fd, int out_fd, TerminalProfile* profile, bool ask_later) {
  switch (FindPaletteAccess(in_fd)) {
    case PaletteAccess::kConsoleDevice:
      profile->console_device = true;
      // Writing back the map just read tells whether the console lets this program set it.
      if (ReadConsoleMap(out_fd, profile->console_map)) {
        TakeConsoleMap(profile);
        if (WriteConsoleMap(out_fd, profile->console_map)) {
          profile->color_mode = ColorMode::kConsoleIoctl;
          return;
        }
      }
      profile->palette_unknown = true;
      profile->color_mode = ColorMode::kConsoleEscape;
      return;
    case PaletteAccess::kConsoleEscape:
      profile->color_mode = ColorMode::kConsoleEscape;
      return;
    case PaletteAccess::kUnchangeable:
      profile->color_mode = DirectColorMode();
      return;
    case PaletteAccess::kOsc4:
      break;
  }
  if (ask_later) {
    profile->ask_palette_later = true;
    profile->osc4_pairs = TakesOsc4Pairs();
    profile->color_mode = ColorMode::kOsc4Palette;
    return;
  }
  PaletteProof proof = ProvePalette(in_fd, out_fd, kReplyDeadlineMs);
  profile->answers_fence = proof.answers_fence;
  // What the terminal showed is the start palette either way, so that nothing the user did
  // not change looks other than before; where its sets do not show, every cell carries it.
  memcpy(profile->reported, proof.answered, sizeof proof.answered);
  memcpy(profile->colors, proof.colors, sizeof proof.colors);
  if (!proof.shows_changes) {
    profile->color_mode = DirectColorMode();
    return;
  }
  profile->palette_route = proof.route;
  profile->osc4_pairs = TakesOsc4Pairs();
  profile->color_mode = ColorMode::kOsc4Palette;
}

bool Console(ColorMode mode) {
  return mode == ColorMode::kConsoleEscape || mode == ColorMode::kConsoleIoctl;
}

// terminfo's alternate screen as xterm's 1049, which saves the cursor on the way in and puts
// it back on the way out.
bool AlternateScreenIs1049() {
  const char* enter = terminfo::String("smcup");
  const char* leave = terminfo::String("rmcup");
  return enter && leave && strstr(enter, kAlternateScreenOn) && strstr(leave, kAlternateScreenOff);
}

// Mouse reports where terminfo names a mouse (kmous). The Linux console reports the mouse only
// through gpm, whose socket this is. GNU screen (4.9), once a window asks for reports, holds a
// lone Escape until the next key comes, as if a report might follow: there Escape matters
// more than the mouse.
bool WantsMouseReports(bool console_device) {
  if (!terminfo::String("kmous") || FindMultiplexer() == Multiplexer::kScreen) return false;
  return !console_device || access("/dev/gpmctl", F_OK) == 0;
}

// The terminal's modes that decide what the program asks of it: xterm's meta-sends-escape,
// the alternate screen, which a terminal may list and still not show, and, where the mouse
// is to report, its motion reports.
int ModesToAsk(bool mouse, int modes[3]) {
  int count = 0;
  modes[count++] = kMetaSendsEscapeMode;
  if (AlternateScreenIs1049()) modes[count++] = kAlternateScreenMode;
  if (mouse) modes[count++] = kMouseMotionMode;
  return count;
}

// The modes in one exchange.
TerminalReplies AskModes(int in_fd, int out_fd, bool mouse) {
  std::string questions;
  int modes[3];
  int count = ModesToAsk(mouse, modes);
  for (int i = 0; i < count; ++i) AppendModeRequest(modes[i], &questions);
  TerminalReplies replies;
  AskTerminal(in_fd, out_fd, questions + kFence, kReplyDeadlineMs, &replies);
  return replies;
}

}  // namespace

ShortForms ShortFormsFromTerminfo() {
  ShortForms forms;
  forms.erases_in_background = terminfo::Flag("bce");
  forms.erase_characters = terminfo::StringIs("ech", "\x1b[%p1%dX");
  forms.repeat = terminfo::StringIs("rep", "%p1%c\x1b[%p2%{1}%-%db");
  forms.erase_to_line_end = terminfo::StringIs("el", "\x1b[K");
  // A VT100 or VT220 has neither; cursor positions, CR and the relative motions do instead.
  forms.column_address = terminfo::StringIs("hpa", "\x1b[%i%p1%dG");
  forms.row_address = terminfo::StringIs("vpa", "\x1b[%i%p1%dd");
  return forms;
}

void TakeModeReports(int meta, int alternate, int motion, TerminalProfile* profile) {
  // xterm sends Alt with a letter as an 8-bit character unless its meta-sends-escape mode
  // is on: on while the program runs and put back as found; a terminal that does not say
  // how it has it is left as it is. Then an accented letter is the letter again, as typed
  // into a file name; a multiplexer answers for itself, not for the terminal whose keys it
  // hands on.
  profile->switch_on_meta_sends_escape = meta == kModeReset;
  bool alt_comes_as_escape = meta == kModeSet || meta == kModeReset || meta == kModePermanentlySet;
  if (alt_comes_as_escape && FindMultiplexer() == Multiplexer::kNone) {
    profile->alt_as_eighth_bit = false;
  }
  profile->alternate_screen_shown = alternate == kModeSet || alternate == kModePermanentlySet;
  if (profile->wants_mouse) {
    profile->mouse = motion == kModeSet || motion == kModeReset ? MouseReports::kMotion
                                                                : MouseReports::kPressesFirst;
  }
}

TerminalProfile ProbeTerminal(int in_fd, int out_fd, bool ask_later) {
  TerminalProfile profile;
  ask_later = ask_later && FindMultiplexer() == Multiplexer::kNone;
  profile.alt_as_eighth_bit = SendsAltAsEighthBit();
  profile.direct_mode = DirectColorMode();
  FindColorMode(in_fd, out_fd, &profile, ask_later);
  profile.alternate_screen = terminfo::String("smcup") && terminfo::String("rmcup");
  profile.wants_mouse = WantsMouseReports(profile.console_device);
  profile.autowrap_off = terminfo::Flag("am") && !terminfo::Flag("xenl");
  profile.short_forms = ShortFormsFromTerminfo();
  if (Console(profile.color_mode)) {
    TakeModeReports(-1, -1, -1, &profile);
    return profile;
  }
  if (ask_later) {
    profile.ask_later = true;
    profile.later_mode_count = ModesToAsk(profile.wants_mouse, profile.later_modes);
    return profile;
  }
  // A terminal that let the palette's questions go unanswered is not asked again: its guard
  // is paid once.
  if (!profile.answers_fence) {
    TakeModeReports(-1, -1, -1, &profile);
    return profile;
  }
  TerminalReplies modes = AskModes(in_fd, out_fd, profile.wants_mouse);
  TakeModeReports(modes.ModeReport(kMetaSendsEscapeMode), modes.ModeReport(kAlternateScreenMode),
                  modes.ModeReport(kMouseMotionMode), &profile);
  return profile;
}

}  // namespace term
