// Keys and tones.
#pragma once

#include <stdint.h>

// The next key: its character, or 0 for an extended key, whose scan code the following call
// returns. Waits for a key. Ctrl-Break shows "^C" and a line end at the cursor and ends the
// program with exit code 255.
uint8_t GetKey();
// Whether GetKey would return at once.
bool KeyWaiting();

void Pause(uint16_t milliseconds);
void Tone(uint16_t hertz);
void ToneOff();

// Forgets a scan code that GetKey still holds back.
void ResetKeyboard();
