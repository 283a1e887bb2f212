// The ways the editor speaks outside its main screen: frame styles, tones, message windows
// and the exit taken when a window cannot be opened.
#pragma once

#include <stdint.h>

#include "kit/short_string.h"

// 1 single lines, 2 double top and bottom, 3 double all round; anything else changes nothing.
void SetFrameStyle(int16_t style);
// 1: 1000 Hz, 2: 500 Hz, 3: 200 Hz; anything else is silent.
void Beep(uint8_t tone);
// Waits for one key, extended or not, and discards it.
void WaitAnyKey();
// Shows the message in the red error window until a key is pressed.
void ErrorWindow(const ShortStr& message);
void NoPaletteFilesWindow();
// Clears the screen, says the program ran out of memory and ends it.
[[noreturn]] void FatalExit();
