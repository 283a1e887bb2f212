// palload --all: a theme set in every terminal of the user that is open now, each found from
// /proc and judged by what is known of it without asking it anything (asking would take the
// answer from the shell reading it), the others left alone.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "themes/theme.h"

namespace palload {

// One terminal device as /proc and the device itself tell it.
struct TerminalDevice {
  std::string path;      // "/dev/pts/3", or "/dev/tty2" for a virtual console
  bool console = false;  // a virtual console of the Linux console
  uid_t owner = 0;
  // The names (/proc/PID/comm) of the processes holding its master side; none where it cannot
  // be seen (another user's process, a process of another container).
  std::vector<std::string> holders;
  // TERM of the processes on it whose environment can be read; "" for one without.
  std::vector<std::string> terms;
};

// How a terminal is set, or why not.
enum class Way {
  kLeave,      // not the user's: left alone and not reported
  kSkip,       // the user's, but it cannot show the palette; reported with why
  kOsc4Pairs,  // OSC 4, all 16 slots in one sequence
  kOsc4Each,   // OSC 4, one sequence a slot
  kConsole,    // the Linux console's own escapes
};
struct Choice {
  Way way = Way::kLeave;
  std::string why;  // for kSkip: what follows the path in the report, in parentheses
};

// The way to set `device` for the user `user`, from what is known of it alone.
Choice Choose(const TerminalDevice& device, uid_t user);

// Every pseudo-terminal under /dev/pts, and every virtual console that a process has as its
// standard input, output or error, as /proc tells them now.
std::vector<TerminalDevice> FindTerminalDevices();

// Sets the theme in every terminal of the user that Choose sets, reports on standard output
// how many were set and which were skipped and why, and gives palload's exit status: 0 when
// at least one was set, else 1 (said on standard error).
int SetInAllTerminals(const themes::Theme& theme);

}  // namespace palload
