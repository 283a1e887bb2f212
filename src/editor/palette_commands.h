// Commands that set the palette from somewhere other than the sliders.
#pragma once

#include "core/palette.h"

// Colour c of the selection back to the palette found at start-up, all four fields.
void ResetColor(int c);
// Every entry's colour back to the start-up palette, and the terminal's own text, background
// and cursor colours to theirs; work_pal's DAC register numbers stay.
void ResetAll();
void DefaultPalette();
// A list of the five resident grey palettes; the one chosen with Enter is applied.
void SelectPalette();
// Random colours for entries 1..14, bright values more likely than dark ones.
void RandomColors();
// The video BIOS turns the default DAC registers grey; work_pal reads them back.
void ConvertToGray();
// Alt-J: a window where Up and Down choose lightness, chroma or hue and Left and Right move it
// for colours 1..15 at once (colour 0, the background, stays), each key one undo step, until
// Enter or Escape.
void AdjustAll();
