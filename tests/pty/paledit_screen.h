// What the tests of paledit in a pseudo-terminal read off its screen and palette.
#pragma once

#include <string>

#include "platform/model/vga_model.h"
#include "platform/terminal/ansi_colors.h"
#include "pty/pty_terminal.h"

namespace ptytest {

// A VGA colour as the terminal is told it: six bits spread over eight.
inline Rgb ToTerminal(platform::Rgb6 color) {
  return Rgb{term::Scale6To8(color.red), term::Scale6To8(color.green),
             term::Scale6To8(color.blue)};
}

// The terminal's palette when it shows what the VGA shows for each text colour.
inline Palette TerminalPaletteOf(const platform::Rgb6 (&colors)[16]) {
  Palette palette;
  for (int color = 0; color < 16; ++color) palette[term::AnsiSlot(color)] = ToTerminal(colors[color]);
  return palette;
}

// The three numbers beside the red, green and blue sliders, three cells each.
inline std::string SliderNumbers(const PtyTerminal& terminal) {
  std::string numbers;
  for (int row : {15, 17, 19}) {
    for (int column = 72; column < 75; ++column) {
      numbers += static_cast<char>(terminal.CellAt(row, column).glyph);
    }
  }
  return numbers;
}

}  // namespace ptytest
