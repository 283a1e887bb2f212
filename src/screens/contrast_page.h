// Alt-K: the WCAG 2 contrast ratio of every text colour on every background of the current
// palette, each drawn in its own pair of colours, edited with the main screen's keys.
#pragma once

#include <stdint.h>

#include "core/palette.h"

// How a pair's contrast falls against WCAG 2's two thresholds for text.
enum class ContrastGrade { kEnough, kUnder4_5, kUnder3 };

struct Contrast {
  int16_t tenths;  // the ratio to one decimal, times ten: 10 (1.0) .. 210 (21.0)
  ContrastGrade grade;
};

// From the 6-bit values as the screen shows them, in integers alone.
Contrast ContrastOf(const Pal_rec& text, const Pal_rec& background);

// The text colour with the smallest change of its OKLCH lightness, in steps of 1/256, that
// gives it 4.5:1 on `background`, its chroma kept as far as the screen allows and its hue kept
// within 2 degrees (a grey stays grey); false, with `raised` untouched, where none does.
bool RaiseContrast(const Pal_rec& text, const Pal_rec& background, Pal_rec& raised);

// Shows the page until Escape, with the editing keys and the mouse: the ratios follow each
// change. color and comp are the selection, as on the preview; the selected pair is that
// colour as text on the background Tab and Shift-Tab (or a click) choose, and Alt-A raises it
// to 4.5:1 with RaiseContrast, as one undo step.
void ShowContrastPage(int& color, int& comp);
