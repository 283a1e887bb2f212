// The terminal's modes: raw while the program runs, and put back on every way out.
#pragma once

#include <stddef.h>

namespace term {

// Saves the terminal's modes and switches `fd` to raw input: no echo, no line editing, no
// signals from keys (Ctrl-C arrives as a byte), no output processing. False when `fd` is
// not a terminal.
bool EnterRawMode(int fd);
// Puts back the saved modes and writes the sequences given to SetRestoreSequence. Safe to
// call twice and from a signal handler.
void LeaveRawMode();
// What LeaveRawMode writes, with the cursor where the program leaves it.
void SetRestoreSequence(const char* bytes, size_t count);
// Restores the terminal before a terminating signal or a crash takes the process.
void InstallRestoreHandlers();

// Writes everything, retrying after interruptions and short writes.
bool WriteAll(int fd, const char* bytes, size_t count);

}  // namespace term
