#include "kit/palette_hardware.h"

#include "platform/platform.h"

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

#ifndef PALEDIT_NO_DEFAULT_COLORS
bool GetDefaultColor(int which, int16_t* r, int16_t* g, int16_t* b) {
  uint8_t red, green, blue;
  if (!platform::ReadDefaultColor(static_cast<uint8_t>(which), &red, &green, &blue)) return false;
  *r = red;
  *g = green;
  *b = blue;
  return true;
}

void SetDefaultColor(int which, int16_t r, int16_t g, int16_t b) {
  platform::WriteDefaultColor(static_cast<uint8_t>(which), static_cast<uint8_t>(r & 63),
                              static_cast<uint8_t>(g & 63), static_cast<uint8_t>(b & 63));
}

void ShowDefaultColorAt(int which, int row, int column, int count) {
  platform::ShowDefaultColor(static_cast<uint8_t>(which), row - 1, column - 1, count);
}
#endif
