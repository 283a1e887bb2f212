// The palette hardware: the 16 palette registers, the DAC registers they select, and the
// BIOS switch that reloads the default palette on a mode set. One video BIOS call each;
// register bytes take the low byte of their argument.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

int16_t GetPalReg(int16_t index);
void SetPalReg(int16_t index, int16_t value);
void GetDac(int16_t reg, int16_t* r, int16_t* g, int16_t* b);
// Each component goes to the DAC as its signed remainder modulo 64 (so 64 shows as 0, -1 as 63).
void SetDac(int16_t reg, int16_t r, int16_t g, int16_t b);
void SumToGray(int16_t first, int16_t count);
// Turns default palette loading on mode set back on, only if the BIOS has it switched off.
void EnableDefaultPaletteLoading();

// The terminal's own text, background and cursor colours, 0..2, where the platform has them
// (kDefaultColorCount); none on a PC.
constexpr int kDefaultColorCount = platform::kDefaultColors;
#ifndef PALEDIT_NO_DEFAULT_COLORS
// False where the platform does not know the colour, which then stays as it is.
bool GetDefaultColor(int which, int16_t* r, int16_t* g, int16_t* b);
// Each component modulo 64, as SetDac takes it.
void SetDefaultColor(int which, int16_t r, int16_t g, int16_t b);
// Cells `column`.. of `row` (1-based, as the screen calls count) show the colour itself.
void ShowDefaultColorAt(int which, int row, int column, int count);
#endif
