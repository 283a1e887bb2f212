// The terminal's modes: raw while the program runs, and put back on every way out.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace term {

// Saves the terminal's modes and switches `fd` to raw input: no echo, no line editing, no
// signals from keys (Ctrl-C arrives as a byte), no output processing. False when `fd` is
// not a terminal.
bool EnterRawMode(int fd);
// Puts back the saved modes and writes the sequences given to SetRestoreSequence. Safe to
// call twice and from a signal handler.
void LeaveRawMode();
// The console whose speaker LeaveRawMode silences, in case a tone is sounding; -1: none.
void SetSpeakerConsole(int fd);
// What LeaveRawMode writes, with the cursor where the program leaves it.
void SetRestoreSequence(const char* bytes, size_t count);

// Termination signals and resizes only leave a note and wake the program through a pipe,
// whose reading end this returns; crashes restore the terminal on the spot and go on to
// end the process as they would have. -1 when the pipe cannot be made.
int InstallSignalHandlers();
// The termination signal that arrived (SIGTERM, SIGHUP, SIGINT, SIGQUIT), or 0.
int PendingTerminationSignal();
// Whether the window size changed since the last call.
bool TakeResize();
// Empties the wake-up pipe.
void DrainWakeups();

// Milliseconds of a clock that never jumps, for pauses and deadlines.
uint64_t NowMs();

// Writes everything, retrying after interruptions and short writes.
bool WriteAll(int fd, const char* bytes, size_t count);

}  // namespace term
