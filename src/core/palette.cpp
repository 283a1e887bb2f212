#include "core/palette.h"

#include "kit/palette_hardware.h"

Pal_table work_pal;
Pal_table start_pal;

const char* const color_names[16] = {
    "Black    ", "Blue     ", "Green    ", "Cyan     ", "Red      ", "Magenta  ",
    "Brown    ", "LtGray   ", "DkGray   ", "LtBlue   ", "LtGreen  ", "LtCyan   ",
    "LtRed    ", "LtMagenta", "Yellow   ", "White    "};

const int16_t default_dac_index[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

const char* const dac_labels[16] = {" 0", " 1", " 2", " 3", " 4", " 5", "20", " 7",
                                    "56", "57", "58", "59", "60", "61", "62", "63"};

bool SameEntry(const Pal_rec& a, const Pal_rec& b) {
  return a.dac_reg == b.dac_reg && a.r == b.r && a.g == b.g && a.b == b.b;
}

void CapturePalette() {
  for (int i = 0; i < 16; ++i) {
    Pal_rec& entry = start_pal[i];
    entry.dac_reg = GetPalReg(static_cast<int16_t>(i));
    GetDac(entry.dac_reg, &entry.r, &entry.g, &entry.b);
    work_pal[i] = entry;
  }
}

void RecapturePalette(uint16_t colors, Pal_table* before) {
  *before = start_pal;
  for (int i = 0; i < 16; ++i) {
    if ((colors >> i & 1) == 0) continue;
    Pal_rec& entry = start_pal[i];
    entry.dac_reg = GetPalReg(static_cast<int16_t>(i));
    GetDac(entry.dac_reg, &entry.r, &entry.g, &entry.b);
    if (SameEntry(work_pal[i], (*before)[i])) {
      work_pal[i] = entry;
    } else {
      ApplyEntry(i);
    }
  }
}

void ApplyEntry(int i) {
  const Pal_rec& entry = work_pal[i];
  SetPalReg(static_cast<int16_t>(i), entry.dac_reg);
  SetDac(entry.dac_reg, entry.r, entry.g, entry.b);
}

void ApplyTable(const Pal_table& table) {
  // The table may be work_pal itself or a buffer that changes while we write.
  Pal_table copy = table;
  for (int i = 0; i < 16; ++i) {
    SetPalReg(static_cast<int16_t>(i), copy[i].dac_reg);
    SetDac(copy[i].dac_reg, copy[i].r, copy[i].g, copy[i].b);
    work_pal[i] = copy[i];
  }
}
