// The keys a terminal keeps for itself, so that they never reach the program: a menu bar's
// Alt letters, a menu on F10, a help window on F1. Each as that terminal comes, found by
// trying it.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace term {

enum class KeepingTerminal {
  kNone,
  kXfce4Terminal,
  kLxterminal,
  kTerminology,
  kGnomeTerminal,
  kTerminator,
};

// The terminal by the name of its program, as the kernel gives a process's name (at most 15
// characters: "gnome-terminal-server" is "gnome-terminal-"); where that names none of them,
// by what the terminal puts in the environment of the programs it runs.
KeepingTerminal KeepingTerminalOf(const char* program_name);
// The name of the program holding the other side of the program's terminal: the nearest
// process above it that is not on that terminal. False where there is none to find.
bool FindTerminalProgram(char* name, size_t size);
// The terminal the program runs in: the nearest process above it that is not on its
// terminal is the one holding that terminal's other side.
KeepingTerminal FindKeepingTerminal();
// Whether the terminal keeps the extended key with this BIOS scan code.
bool KeptBy(KeepingTerminal terminal, uint8_t scan_code);

}  // namespace term
