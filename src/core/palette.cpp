#include "core/palette.h"

#include "platform/platform.h"

Pal_table work_pal;
Pal_table start_pal;

const char* const color_names[16] = {
    "Black    ", "Blue     ", "Green    ", "Cyan     ", "Red      ", "Magenta  ",
    "Brown    ", "LtGray   ", "DkGray   ", "LtBlue   ", "LtGreen  ", "LtCyan   ",
    "LtRed    ", "LtMagenta", "Yellow   ", "White    "};

const int16_t default_dac_index[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

const char* const dac_labels[16] = {" 0", " 1", " 2", " 3", " 4", " 5", "20", " 7",
                                    "56", "57", "58", "59", "60", "61", "62", "63"};

namespace {

uint8_t LowByte(int16_t value) { return static_cast<uint8_t>(value & 0xFF); }

// Bit 3 of the video display data: the BIOS leaves the palette alone on a mode set.
constexpr uint8_t kDefaultPaletteLoadingDisabled = 0x08;

}  // namespace

int16_t GetPalReg(int16_t index) { return platform::ReadPaletteRegister(LowByte(index)); }

void SetPalReg(int16_t index, int16_t value) {
  platform::WritePaletteRegister(LowByte(index), LowByte(value));
}

void GetDac(int16_t reg, int16_t* r, int16_t* g, int16_t* b) {
  uint8_t red, green, blue;
  platform::ReadDacRegister(static_cast<uint16_t>(reg), &red, &green, &blue);
  *r = red;
  *g = green;
  *b = blue;
}

void SetDac(int16_t reg, int16_t r, int16_t g, int16_t b) {
  platform::WriteDacRegister(static_cast<uint16_t>(reg), LowByte(static_cast<int16_t>(r % 64)),
                             LowByte(static_cast<int16_t>(g % 64)),
                             LowByte(static_cast<int16_t>(b % 64)));
}

void SumToGray(int16_t first, int16_t count) {
  platform::SumDacToGray(static_cast<uint16_t>(first), static_cast<uint16_t>(count));
}

void EnableDefaultPaletteLoading() {
  if (platform::ReadVideoDisplayData() & kDefaultPaletteLoadingDisabled) {
    platform::EnableDefaultPaletteLoad();
  }
}

void FlushKeyboard() { platform::FlushTypeAhead(); }

void CapturePalette() {
  for (int i = 0; i < 16; ++i) {
    Pal_rec& entry = start_pal[i];
    entry.dac_reg = GetPalReg(static_cast<int16_t>(i));
    GetDac(entry.dac_reg, &entry.r, &entry.g, &entry.b);
    work_pal[i] = entry;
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
