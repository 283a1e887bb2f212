#include "platform/model/vga_model.h"

namespace platform {

namespace {
constexpr uint8_t kDefaultPaletteRegisters[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                                  56, 57, 58, 59, 60, 61, 62, 63};
}  // namespace

void VgaModel::Reset() {
  for (int i = 0; i < 16; ++i) palette_register[i] = kDefaultPaletteRegisters[i];
  for (int reg = 0; reg < 256; ++reg) dac[reg] = reg < 64 ? EgaColor(reg) : Rgb6{0, 0, 0};
  // As DOSBox's video BIOS leaves it in colour text: bit 0 VGA active, bit 4 400 scan
  // lines, bit 6 display switching; bit 3 clear, so a mode set loads the default palette.
  video_display_data = 0x51;
  blinking = true;
}

void VgaModel::WriteDac(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue) {
  // The DAC has 256 registers and six wires per component; the rest of what it is given is lost.
  dac[reg & 0xFF] = Rgb6{static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                         static_cast<uint8_t>(blue & 63)};
}

void VgaModel::SumToGray(uint16_t first, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    Rgb6& color = dac[(first + i) & 0xFF];
    uint8_t gray = GrayOf(color.red, color.green, color.blue);
    color = Rgb6{gray, gray, gray};
  }
}

}  // namespace platform
