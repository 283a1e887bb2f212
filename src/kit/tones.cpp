#include "kit/tones.h"

#include "platform/platform.h"

void Tone(uint16_t hertz) { platform::SpeakerOn(hertz); }
void ToneOff() { platform::SpeakerOff(); }
