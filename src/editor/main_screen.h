// The editor's one full-screen display and its key loop.
#pragma once

#include <stdint.h>

#include "kit/screen.h"
#include "kit/short_string.h"

extern int cur_color;     // the selected palette entry, 0..15
extern int cur_comp;      // the selected component: 0 red, 1 green, 2 blue
extern int cur_row;       // screen row of the selected component's slider: 16 + 2 * cur_comp
extern int marker_col;    // first column of the selection markers: 8 + 4 * cur_color
extern int thumb_col[3];  // column of each slider's thumb, following its value
extern ShortStr slider_bar;

// Clears the screen, captures the palette and draws the main screen.
void StartEditor();
// The palette file the program was started with, loaded as F4 loads a picked one.
void LoadStartupFile();
// Dispatches keys until F10 ends the program.
[[noreturn]] void MainLoop();

// Redraws the three sliders and numbers from work_pal entry cur_color.
void RefreshSliders();
// The sample box, its swatch in colour c and the caption.
void DrawSample(int c);
// Moves one component of the selected entry by one, wrapping 0..63; the hardware is left alone.
void StepComponent(int component, bool up);
// Selects colour `color` and component `comp` and redraws the markers, the highlighted label,
// the sample and the sliders.
void ShowSelection(int color, int comp);
void NextColor();
void PrevColor();
