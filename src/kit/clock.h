// Time: a pause of a given length, and the time of day.
#pragma once

#include <stdint.h>

void Pause(uint16_t milliseconds);
// Hundredths of a second since midnight.
uint32_t TimeOfDay();
