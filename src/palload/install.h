// palload --install and --uninstall: a theme made the palette of every new window of a
// terminal, through that terminal's own configuration, and taken back again.
#pragma once

#include <functional>
#include <string>

#include "themes/theme.h"

namespace palload {

// Whether `name` is one of the terminals --install knows by name.
bool IsTerminalName(const char* name);
// Their names, "kitty, alacritty, .. or console", for a message.
std::string TerminalList();

// Makes `theme` the palette of every new window of `terminal` (nullptr: the one palload runs
// in, found from its environment); `six_bits` where it came from a palette file. `apply_now`
// sets it in the terminal palload runs in, for the Linux console. The exit status.
int Install(const char* terminal, const themes::Theme& theme, bool six_bits,
            const std::function<int(const themes::Theme&)>& apply_now);

// Takes back all that Install did for `terminal` (nullptr: as Install finds it).
int Uninstall(const char* terminal);

}  // namespace palload
