// What the tests of paledit in a pseudo-terminal read off its screen and palette.
#pragma once

#include <gtest/gtest.h>
#include <string.h>
#include <termios.h>

#include <string>

#include "pty/pty_terminal.h"
#include "pty/vga_palette.h"

namespace ptytest {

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

// Whether the terminal's line modes are those it had when the program started.
inline ::testing::AssertionResult ModesAsAtStart(const ptytest::PtyTerminal& terminal) {
  std::optional<termios> now = terminal.CurrentTermios();
  if (!now) return ::testing::AssertionFailure() << "termios unreadable";
  const termios& start = terminal.StartTermios();
  if (now->c_iflag != start.c_iflag || now->c_oflag != start.c_oflag ||
      now->c_cflag != start.c_cflag || now->c_lflag != start.c_lflag ||
      memcmp(now->c_cc, start.c_cc, sizeof start.c_cc) != 0) {
    return ::testing::AssertionFailure()
           << std::hex << "lflag " << now->c_lflag << " (was " << start.c_lflag << "), oflag "
           << now->c_oflag << " (was " << start.c_oflag << "), iflag " << now->c_iflag << " (was "
           << start.c_iflag << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ptytest
