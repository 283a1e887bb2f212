// The palette loader program (.COM): 16 blocks of real-mode machine code, one per entry, that
// set the DAC register each palette register selects when it runs, then RET.
#pragma once

#include "kit/short_string.h"

constexpr int kLoaderBlockBytes = 22;
constexpr int kLoaderProgramBytes = 16 * kLoaderBlockBytes + 1;

// work_pal's colours as a loader program in the file `name`.
void WriteLoaderProgram(const ShortStr& name);
