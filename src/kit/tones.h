// Tones from the PC speaker: one sounds until it is switched off.
#pragma once

#include <stdint.h>

void Tone(uint16_t hertz);
void ToneOff();
