/*
 * Passes pauses and clock readings straight through to the platform layer.
 */
#include "kit/clock.h"

#include "platform/platform.h"

void Pause(uint16_t milliseconds) { platform::Delay(milliseconds); }
uint32_t TimeOfDay() { return platform::TimeOfDay(); }
