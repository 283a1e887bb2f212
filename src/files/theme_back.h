// The keys whose work only paledit on a terminal can do, reached from the shared editor
// through a pointer that the Linux program sets at start-up: Alt-W writes the edited palette
// back into the theme the program was started on (set when it opened one), Alt-I installs it
// for the terminal. The DOS program sets neither, and the key says so.
#pragma once

// Writes the palette into the theme and tells the user what came of it; null: no theme.
extern void (*theme_writer)();
// Installs the palette for the terminal and says what that changed; null: no install here.
extern void (*palette_installer)();

void WriteThemeBack();
void InstallPalette();
