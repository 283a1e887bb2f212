// A full-screen program on a terminal: the terminal platform takes it from a command line
// that its main() has read to its exit status.
#pragma once

#include "platform/model/colors.h"
#include "platform/terminal/system/command_line.h"

namespace term {

// Refuses what cannot run (no terminal, one that cannot place its cursor) with a message
// that names `usage.name`, else runs ProgramMain on this terminal and ends the process with
// its exit status. `startup_file`, the palette file to load first, may be null.
int RunFullScreen(const ProgramUsage& usage, const char* startup_file);

// Before RunFullScreen: the program starts with the terminal's own text (0), background (1)
// or cursor (2) colour set to `color`, as a theme opened at start gives it, and edits it from
// there.
void StartWithDefaultColor(int which, platform::Rgb8 color);

}  // namespace term
