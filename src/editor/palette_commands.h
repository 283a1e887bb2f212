// Commands that set the palette from somewhere other than the sliders.
#pragma once

#include "core/palette.h"
#include "kit/short_string.h"

// The BIOS default text palette.
extern const Pal_table default_pal;
// The selection buffer of SelectPalette: the resident palette PaletteItem was asked for last.
extern Pal_table pick_pal;

// Entry c back to the palette found at start-up, all four fields.
void ResetColor(int c);
// Every entry's colour back to the start-up palette; work_pal's DAC register numbers stay.
void ResetAll();
void DefaultPalette();
// A list of the five resident grey palettes; the one chosen with Enter is applied.
void SelectPalette();
// The name of resident palette n (1..5), which it also copies into pick_pal.
ShortStr PaletteItem(int n);
// Random colours for entries 1..14, bright values more likely than dark ones.
void RandomColors();
// The video BIOS turns the default DAC registers grey; work_pal reads them back.
void ConvertToGray();
