// Keys.
#pragma once

#include <stdint.h>

// The next key: its character, or 0 for an extended key, whose scan code the following call
// returns. Waits for a key. Ctrl-Break shows "^C" and a line end at the cursor and ends the
// program with exit code 255.
uint8_t GetKey();
// The characters GetKey returns for Enter and Escape.
constexpr uint8_t kEnterChar = 0x0D;
constexpr uint8_t kEscapeChar = 0x1B;
// Whether GetKey would return at once.
bool KeyWaiting();

// What Ctrl-Break runs before the program breaks off, or nullptr: a page that shows the
// hardware colours the palette does not hold (the colour-vision views) gives the palette back.
// The same runs before a terminal's termination signal ends it.
void SetBreakHandler(void (*before_break)());

// Discards every key typed ahead.
void FlushKeyboard();

// Forgets a scan code that GetKey still holds back.
void ResetKeyboard();
// Whether GetKey still holds back the scan code of an extended key it returned the 0 of.
bool ScanCodeHeld();
