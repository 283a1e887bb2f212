// The program's own entry, called by every backend once the machine is set up: the one name
// that the programs define and the platform calls.
//
// Compiled into the 16-bit DOS program too.
#pragma once

#include <stdint.h>

int ProgramMain();

// A terminal may report its own colours only after the program has started. The full-screen
// terminal backend then calls this from within a wait for a key, once the DAC registers of the
// text colours in `colors` (bit i for colour i) hold them, or, `colors` 0, once ReadDefaultColor
// may know more; a PC's palette is there from the
// start, so no other backend calls it, and a DOS program carries none of what it does.
void StartPaletteArrived(uint16_t colors);
