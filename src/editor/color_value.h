// A colour typed as a value: #RRGGBB with 8 bits a component, or three numbers 0..63.
#pragma once

#include <stdint.h>

#include "core/palette.h"
#include "kit/short_string.h"

// The components of `text` into entry's red, green and blue: "#RRGGBB" (hexadecimal, either
// case, each rounded to the nearest of the 64 DAC levels) or three decimal numbers 0..63
// apart by blanks or commas. False, with `entry` untouched, for anything else.
bool ParseColorValue(const ShortStr& text, Pal_rec& entry);
// Asks for colour `color` as a value in a one-line dialog. True when one was given: it is
// then in work_pal, not yet in the hardware. A text that is no colour is refused in the
// error window; Escape or an empty field changes nothing.
bool ColorValueDialog(int color);
