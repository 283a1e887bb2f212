// Alt-W, the edited palette written back into the theme the program was started on. Only
// paledit on a terminal opens themes: it sets the writer when it has opened one. The DOS
// program never does, and the key says that there is no theme.
#pragma once

// Writes the palette into the theme and tells the user what came of it; null: no theme.
extern void (*theme_writer)();

void WriteThemeBack();
