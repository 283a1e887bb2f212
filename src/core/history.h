// Undo and redo of the palette: every change of work_pal is a step that can be taken back and
// given back again, with the colour and component that were selected when it was made.
#pragma once

#include "core/palette.h"

// Forgets every step; the current palette is where undoing ends. Called once work_pal holds
// the palette found at start-up.
void StartHistory();
// The colours of `found` (bit i for colour i) were found anew at start (RecapturePalette):
// where undoing ends they are start_pal's now, and so in every step for those of `taken`,
// which no step had changed.
void TakeFoundPalette(uint16_t found, uint16_t taken);
#ifndef PALEDIT_NO_DEFAULT_COLORS
// The terminal's own colours of `found` (bit i for colour 16 + i) came to be known: every step
// has them as found, for none could have changed them.
void TakeFoundDefaults(uint16_t found);
#endif
// Records work_pal as a new step if it differs from the palette of the current step; a new
// step drops the steps that could have been redone.
void NoteChange(int color, int comp);
// Make the palette before (after) the current step current and show it; color and comp get
// the selection the step was made with. False, with nothing changed, when there is none.
bool UndoChange(int& color, int& comp);
bool RedoChange(int& color, int& comp);
