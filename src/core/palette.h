// The editor's picture of the 16-colour text palette, and how it reaches the hardware.
//
// Text colour i selects palette register i, which names a DAC register, which holds the red,
// green and blue intensities (six bits each). The editor keeps, per colour, that DAC register
// number with its three intensities.
#pragma once

#include <stdint.h>

#include "kit/palette_hardware.h"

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
// Writes work_pal entry i to the hardware: its palette register, then its DAC register; or,
// for colour 16 and on, that one of the terminal's own colours.
void ApplyEntry(int i);
// Makes `table` the current palette: each entry goes to the hardware and then into work_pal.
void ApplyTable(const Pal_table& table);

// The terminal's own text, background and cursor colours follow the 16 as colours 16, 17 and
// 18 of the selection, where the platform has them (none on a PC); their dac_reg is unused.
// Only those the platform knows can be edited: `default_known`.
constexpr int kFirstDefaultColor = 16;
constexpr int kSelectableColors = 16 + kDefaultColorCount;
constexpr int kDefaultSlots = kDefaultColorCount > 0 ? kDefaultColorCount : 1;
extern Pal_rec work_defaults[kDefaultSlots];
extern Pal_rec start_defaults[kDefaultSlots];
extern bool default_known[kDefaultSlots];
// "Text", "Background", "Cursor".
extern const char* const default_names[kDefaultSlots];

inline bool IsDefaultColor(int color) {
  return kDefaultColorCount > 0 && color >= kFirstDefaultColor;
}
// Colour `color` of the selection: an entry of work_pal, or of work_defaults.
inline Pal_rec& SelectedEntry(int color) {
  if constexpr (kDefaultColorCount == 0) return work_pal[color];
  return IsDefaultColor(color) ? work_defaults[color - kFirstDefaultColor] : work_pal[color];
}
inline const Pal_rec& StartEntry(int color) {
  if constexpr (kDefaultColorCount == 0) return start_pal[color];
  return IsDefaultColor(color) ? start_defaults[color - kFirstDefaultColor] : start_pal[color];
}
// Whether colour `color` of the selection can be selected and edited.
inline bool Selectable(int color) {
  return !IsDefaultColor(color) || default_known[color - kFirstDefaultColor];
}
// Every known one of the three to the hardware, from work_defaults.
void ApplyDefaults();
#ifndef PALEDIT_NO_DEFAULT_COLORS
// Those of the three that the platform has come to know since start-up (a terminal's late
// answer): their start and work colours; bit i for each one newly known.
uint16_t RecaptureDefaults();
#endif
