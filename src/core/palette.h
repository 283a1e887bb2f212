// The editor's picture of the 16-colour text palette, and how it reaches the hardware.
//
// Text colour i selects palette register i, which names a DAC register, which holds the red,
// green and blue intensities (six bits each). The editor keeps, per colour, that DAC register
// number with its three intensities.
#pragma once

#include <stdint.h>

struct Pal_rec {
  int16_t dac_reg;  // the DAC register that the colour's palette register selects
  int16_t r;        // red 0..63, stored unreduced; the DAC write takes it modulo 64
  int16_t g;        // green
  int16_t b;        // blue
};

// One whole text palette, copied as a value; element i describes colour number i.
struct Pal_table {
  Pal_rec entry[16];
  Pal_rec& operator[](int i) { return entry[i]; }
  const Pal_rec& operator[](int i) const { return entry[i]; }
};

// Component 0 red, 1 green, 2 blue of an entry.
inline int16_t& PalComponent(Pal_rec& entry, int component) {
  return component == 0 ? entry.r : component == 1 ? entry.g : entry.b;
}
inline int16_t PalComponent(const Pal_rec& entry, int component) {
  return component == 0 ? entry.r : component == 1 ? entry.g : entry.b;
}

extern Pal_table work_pal;   // the palette being edited: what the hardware shows
extern Pal_table start_pal;  // the palette found at start-up, constant afterwards

// A colour's name, nine characters blank-padded: "Black    " .. "White    ".
struct ColorNameText {
  char text[10];
};
ColorNameText ColorName(int color);
// The DAC register each palette register selects in the BIOS default text palette.
extern const int16_t default_dac_index[16];

// start_pal and work_pal from the hardware.
void CapturePalette();
// The colours of `colors` (bit i for colour i) once more as found at start, from the
// hardware; a colour the program has written since (a file, an edit) keeps what it wrote,
// which goes back to the hardware. Returns the colours that work_pal took.
uint16_t RecapturePalette(uint16_t colors);
// Writes work_pal entry i to the hardware: its palette register, then its DAC register.
void ApplyEntry(int i);
// Makes `table` the current palette: each entry goes to the hardware and then into work_pal.
void ApplyTable(const Pal_table& table);
