// The ways the editor speaks outside its main screen: frame styles, tones, message windows
// and the exit taken when a window cannot be opened.
#pragma once

#include <stdint.h>

#include "kit/short_string.h"
#include "kit/windows.h"

// 1 single lines, 2 double top and bottom, 3 double all round; anything else changes nothing.
void SetFrameStyle(int16_t style);
// 1: 1000 Hz, 2: 500 Hz, 3: 200 Hz; anything else is silent.
void Beep(uint8_t tone);
// Waits for one key, extended or not, and discards it.
void WaitAnyKey();
// Shows the message in the red error window until a key is pressed.
void ErrorWindow(const ShortStr& message);
// Shows the message in a light grey window in the middle of the screen until a key is pressed.
void NoticeWindow(const char* message);
void NoPaletteFilesWindow();

// The one-line dialog that asks for a file name or a colour value: black on cyan, lit from
// the lower left, over columns 9..right and rows 17..21. Its line editor takes capitals and
// overwrites, in a field of `field_width` cells shown as light shades; the cursor is shown.
// The program ends (FatalExit) when the window cannot be opened.
constexpr uint8_t kLineDialogAttr = 0x30;       // black on cyan: frame, inside and prompt
constexpr uint8_t kLineDialogFieldAttr = 0xB0;  // black on light cyan: the field
void OpenLineDialog(WinHandle& window, int right, int field_width, const ShortStr& header);
// Clears the screen, says the program ran out of memory and ends it.
[[noreturn]] void FatalExit();
