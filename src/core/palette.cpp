#include "core/palette.h"

#include "kit/far_data.h"
#include "kit/palette_hardware.h"

Pal_table work_pal;
Pal_table start_pal;

namespace {
// The colours the program has written since start-up captured the palette: a file loaded, a
// slider moved, even to the colour found at start.
uint16_t written_colors;
}  // namespace

namespace {
PALEDIT_FAR_DATA const ColorNameText kColorNames[16] = {
    {"Black    "}, {"Blue     "}, {"Green    "}, {"Cyan     "}, {"Red      "}, {"Magenta  "},
    {"Brown    "}, {"LtGray   "}, {"DkGray   "}, {"LtBlue   "}, {"LtGreen  "}, {"LtCyan   "},
    {"LtRed    "}, {"LtMagenta"}, {"Yellow   "}, {"White    "}};
}  // namespace

ColorNameText ColorName(int color) {
  ColorNameText name;
  ReadFarData(&kColorNames[color & 15], &name, sizeof name);
  return name;
}

const int16_t default_dac_index[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

Pal_rec work_defaults[kDefaultSlots];
Pal_rec start_defaults[kDefaultSlots];
bool default_known[kDefaultSlots];
#ifndef PALEDIT_NO_DEFAULT_COLORS
const char* const default_names[kDefaultSlots] = {"Text", "Background", "Cursor"};
#endif

uint16_t RecapturePalette(uint16_t colors) {
  uint16_t taken = 0;
  for (int i = 0; i < 16; ++i) {
    if ((colors >> i & 1) == 0) continue;
    Pal_rec& entry = start_pal[i];
    entry.dac_reg = GetPalReg(static_cast<int16_t>(i));
    GetDac(entry.dac_reg, &entry.r, &entry.g, &entry.b);
    if (written_colors >> i & 1) {
      ApplyEntry(i);
    } else {
      work_pal[i] = entry;
      taken = static_cast<uint16_t>(taken | 1u << i);
    }
  }
  return taken;
}

void CapturePalette() {
  written_colors = 0;
  RecapturePalette(0xFFFF);
#ifndef PALEDIT_NO_DEFAULT_COLORS
  for (int i = 0; i < kDefaultColorCount; ++i) {
    Pal_rec& entry = start_defaults[i];
    entry.dac_reg = -1;
    default_known[i] = GetDefaultColor(i, &entry.r, &entry.g, &entry.b);
    work_defaults[i] = entry;
  }
#endif
}

#ifndef PALEDIT_NO_DEFAULT_COLORS
uint16_t RecaptureDefaults() {
  uint16_t found = 0;
  for (int i = 0; i < kDefaultColorCount; ++i) {
    Pal_rec& entry = start_defaults[i];
    if (default_known[i] || !GetDefaultColor(i, &entry.r, &entry.g, &entry.b)) continue;
    default_known[i] = true;
    work_defaults[i] = entry;
    found = static_cast<uint16_t>(found | 1u << i);
  }
  return found;
}
#endif

void ApplyDefaults() {
#ifndef PALEDIT_NO_DEFAULT_COLORS
  for (int i = 0; i < kDefaultColorCount; ++i) {
    const Pal_rec& entry = work_defaults[i];
    if (default_known[i]) SetDefaultColor(i, entry.r, entry.g, entry.b);
  }
#endif
}

void ApplyEntry(int i) {
#ifndef PALEDIT_NO_DEFAULT_COLORS
  if (IsDefaultColor(i)) {
    const Pal_rec& entry = SelectedEntry(i);
    if (default_known[i - kFirstDefaultColor]) {
      SetDefaultColor(i - kFirstDefaultColor, entry.r, entry.g, entry.b);
    }
    return;
  }
#endif
  written_colors = static_cast<uint16_t>(written_colors | 1u << i);
  const Pal_rec& entry = work_pal[i];
  SetPalReg(static_cast<int16_t>(i), entry.dac_reg);
  SetDac(entry.dac_reg, entry.r, entry.g, entry.b);
}

void ApplyTable(const Pal_table& table) {
  // The table may be work_pal itself or a buffer that changes while we write.
  Pal_table copy = table;
  written_colors = 0xFFFF;
  for (int i = 0; i < 16; ++i) {
    SetPalReg(static_cast<int16_t>(i), copy[i].dac_reg);
    SetDac(copy[i].dac_reg, copy[i].r, copy[i].g, copy[i].b);
    work_pal[i] = copy[i];
  }
}
