// The source-text export (.PAS): the palette as a Pascal typed constant `VGA_pal` of 16
// Pal_rec records, fixed-width, LF line ends, no line end after the last line.
#pragma once

#include "kit/short_string.h"

// Every export is this long: the layout is fixed-width throughout.
constexpr int kSourceTextBytes = 985;

// work_pal as source text in the file `name`.
void WriteSourceText(const ShortStr& name);
