// palload --install and --uninstall: a theme made the palette of every new window of a
// terminal, through that terminal's own configuration, and taken back again.
#pragma once

#include <functional>
#include <string>

#include "themes/theme.h"

namespace install {

// Whether `name` is one of the terminals --install knows by name.
bool IsTerminalName(const char* name);
// Their names, "kitty, alacritty, .. or console", for a message.
std::string TerminalList();

// What Install has to say, as palload prints it, one line after another: `out` what it did
// and how to take it back, `errors` why it could not. Kept, not printed, so that paledit can
// show it in a window over its full screen.
struct Said {
  std::string out, errors;
};

// Makes `theme` the palette of every new window of `terminal` (nullptr: the one palload runs
// in, found from its environment); `six_bits` where it came from a palette file. `apply_now`
// sets it in the terminal palload runs in, for the Linux console. The exit status; nothing
// is written to the terminal, the commands run (xrdb, dconf, kitty) included.
int Install(const char* terminal, const themes::Theme& theme, bool six_bits,
            const std::function<int(const themes::Theme&)>& apply_now, Said* said);

// Takes back all that Install did for `terminal` (nullptr: as Install finds it).
int Uninstall(const char* terminal);

}  // namespace install
