#include "editor/palette_commands.h"

#include "core/history.h"
#include "core/messages.h"
#include "editor/main_screen.h"
#include "kit/clock.h"
#include "kit/far_data.h"
#include "kit/keyboard.h"
#include "kit/palette_hardware.h"
#include "kit/pick_list.h"
#include "kit/scan_codes.h"
#include "kit/screen.h"
#include "kit/short_string.h"
#include "kit/strings.h"
#include "kit/windows.h"
#include "screens/oklch.h"

namespace {

// The BIOS default text palette, out of the DOS program's segment as the tables below.
PALEDIT_FAR_DATA const Pal_table default_pal = {{
    {0, 0, 0, 0},     {1, 0, 0, 42},    {2, 0, 42, 0},    {3, 0, 42, 42},
    {4, 42, 0, 0},    {5, 42, 0, 42},   {20, 42, 21, 0},  {7, 42, 42, 42},
    {56, 21, 21, 21}, {57, 21, 21, 63}, {58, 21, 63, 21}, {59, 21, 63, 63},
    {60, 63, 21, 21}, {61, 63, 21, 63}, {62, 63, 63, 21}, {63, 63, 63, 63},
}};

// The selection buffer of SelectPalette: the resident palette PaletteItem was asked for last.
Pal_table pick_pal;

constexpr int kResidentPalettes = 5;
// The grey level of entry i in each resident palette; the DAC registers are the default ones.
PALEDIT_FAR_DATA const int16_t kGrayLevels[kResidentPalettes][16] = {
    {0, 19, 21, 23, 25, 28, 31, 34, 38, 42, 46, 49, 52, 56, 60, 63},  // dark to light
    {0, 10, 14, 17, 19, 22, 25, 28, 31, 34, 40, 44, 48, 52, 55, 63},
    {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 63},
    {0, 59, 56, 48, 44, 40, 36, 32, 28, 24, 20, 18, 14, 10, 6, 63},   // light to dark
    {0, 36, 40, 44, 48, 51, 55, 59, 32, 28, 24, 20, 16, 12, 8, 63},   // up, then down
};

const PickColors kSelectColors = {0x70, 0x70, 0x70, 0x0F, 0xF0, 0xF0};

// xorshift32: uniform enough for colours, and small enough for the DOS build.
uint32_t random_state;

uint32_t NextRandom() {
  random_state ^= random_state << 13;
  random_state ^= random_state >> 17;
  random_state ^= random_state << 5;
  return random_state;
}

// Uniform over 0..limit - 1 for limit <= 64: six random bits, drawn again when too large.
int16_t RandomBelow(int16_t limit) {
  for (;;) {
    int16_t value = static_cast<int16_t>(NextRandom() >> 26);
    if (value < limit) return value;
  }
}

// A value v is kept only when a second draw t from 0..34 lies below it: 0 never survives,
// and values of 35 or more always do.
int16_t RandomComponent() {
  for (;;) {
    int16_t v = RandomBelow(64);
    int16_t t = RandomBelow(35);
    if (v > t) return v;
  }
}

// The name of resident palette n (1..5), which it also copies into pick_pal.
ShortStr PaletteItem(int n) {
  int16_t levels[16];
  ReadFarData(kGrayLevels[n - 1], levels, sizeof levels);
  for (int i = 0; i < 16; ++i) {
    int16_t level = levels[i];
    pick_pal[i] = Pal_rec{default_dac_index[i], level, level, level};
  }
  return ShortStr("Gray") + LongToStr(n);
}

// The adjustment window: over the sample box, below the colour bar, so that every colour
// shows as it changes.
constexpr uint8_t kAdjustAttr = 0x30;     // black on cyan, as the one-line dialogs
constexpr uint8_t kAdjustLitAttr = 0x3F;  // the chosen line: white on cyan
PALEDIT_FAR_DATA const char kAdjustLines[3][41] = {
    "\x1B darker     Lightness    lighter \x1A",
    "\x1B duller      Chroma       richer \x1A",
    "\x1B back         Hue        forward \x1A",
};

// One step of lightness (1/32), chroma (an eighth of it) or hue (1/64 of a turn) for colours
// 1..15, each kept inside the screen's colours.
void AdjustStep(int what, int step) {
  for (int i = 1; i < 16; ++i) {
    Oklch lch = OklchOf(work_pal[i]);
    if (what == 0) lch.l += step * (kOkOne / 32);
    if (what == 1) lch.c += step * lch.c / 8;
    if (what == 2) lch.h = static_cast<uint16_t>(lch.h + step * 1024);
    SetOklch(work_pal[i], lch);
    ApplyEntry(i);
  }
}

}  // namespace

void AdjustAll() {
  SetFrameStyle(1);
  WinHandle window;
  if (!WinOpen(window, 19, 9, 62, 15, true, true, true, kAdjustAttr, kAdjustAttr, kAdjustAttr,
               " Adjust colors 1-15 ")) {
    FatalExit();
  }
  WriteInWin("\x18\x19 choose   Enter or Esc to close", 5, 4, kAdjustAttr);
  int what = 0;
  for (;;) {
    for (int line = 0; line < 3; ++line) {
      char text[41];
      ReadFarData(kAdjustLines[line], text, sizeof text);
      WriteInWin(text, line + 1, 3, line == what ? kAdjustLitAttr : kAdjustAttr);
    }
    uint8_t key = GetKey();
    if (key == kEnterChar || key == kEscapeChar) break;
    if (key != 0) continue;
    uint8_t scan_code = GetKey();
    if (scan_code == kUp || scan_code == kDown) what = (what + (scan_code == kUp ? 2 : 1)) % 3;
    if (scan_code == kLeft || scan_code == kRight) {
      AdjustStep(what, scan_code == kRight ? 1 : -1);
      RefreshSliders();
      NoteChange(cur_color, cur_comp);
    }
  }
  WinClose(window);
}

void ResetColor(int c) {
  SelectedEntry(c) = StartEntry(c);
  ApplyEntry(c);
  DrawSample(cur_color);
}

void ResetAll() {
  for (int i = 0; i < 16; ++i) {
    const Pal_rec& start = start_pal[i];
    SetPalReg(static_cast<int16_t>(i), start.dac_reg);
    SetDac(start.dac_reg, start.r, start.g, start.b);
    work_pal[i].r = start.r;
    work_pal[i].g = start.g;
    work_pal[i].b = start.b;
  }
#ifndef PALEDIT_NO_DEFAULT_COLORS
  for (int i = 0; i < kDefaultColorCount; ++i) work_defaults[i] = start_defaults[i];
  ApplyDefaults();
#endif
}

void DefaultPalette() {
  Pal_table table;
  ReadFarData(&default_pal, &table, sizeof table);
  ApplyTable(table);
}

void SelectPalette() {
  SetFrameStyle(2);
  PickWrapAlways = true;
  int choice = 1;
  if (!PickList(PaletteItem, kResidentPalettes, 24, 8, 45, 15, true, kSelectColors,
                "Select Palette", choice)) {
    ErrorWindow("Out of Memory");
  } else if (PickExit == kPickEnter) {
    ApplyTable(pick_pal);
    RefreshSliders();
  }
  FlushKeyboard();
}

void RandomColors() {
  // A zero state would stay zero.
  random_state = TimeOfDay() * 2654435761u | 1;
  for (int i = 1; i <= 14; ++i) {
    work_pal[i].r = RandomComponent();
    work_pal[i].g = RandomComponent();
    work_pal[i].b = RandomComponent();
    ApplyEntry(i);
  }
}

void ConvertToGray() {
  SumToGray(0, 6);
  SumToGray(20, 1);
  SumToGray(7, 1);
  SumToGray(56, 8);
  for (int i = 0; i < 16; ++i) {
    GetDac(default_dac_index[i], &work_pal[i].r, &work_pal[i].g, &work_pal[i].b);
  }
  RefreshSliders();
}
