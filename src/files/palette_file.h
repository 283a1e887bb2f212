// Saving and loading the palette file (files/palette_format.h has its bytes).
#pragma once

#include <stdint.h>

#include "files/palette_format.h"
#include "kit/short_string.h"

// work_pal's colours into the file `name`.
void WritePaletteFile(const ShortStr& name);
// The file's colours into work_pal and the hardware, entry by entry. False, with work_pal and
// the hardware untouched, when it cannot be read or is not a palette file (after a tone and
// the error window).
bool ReadPaletteFile(const ShortStr& name);
