// A PC in memory for the tests: the VGA model, an 80×25 screen, a keyboard fed from a
// script and a log of every hardware service the program asks for, in order.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/model/vga_model.h"
#include "platform/platform.h"

namespace virtual_pc {

struct Machine {
  platform::VgaModel vga;
  platform::Cell screen[platform::kScreenRows][platform::kScreenColumns];
  int cursor_row, cursor_column;  // 0-based, as the BIOS keeps them
  uint8_t cursor_start_line, cursor_end_line;

  // Keys already in the type-ahead buffer, oldest first.
  std::vector<platform::Keystroke> type_ahead;
  // Keys the user types later: each group arrives, all at once, when the program waits for a
  // key with the buffer empty. When none are left, the run stops there.
  std::vector<std::vector<platform::Keystroke>> arrivals;
  size_t next_arrival;

  uint32_t time_of_day;  // what the clock says, in hundredths of a second since midnight

  // One line per hardware service, e.g. "SetPalReg 6 20" or "SpeakerOn 200".
  std::vector<std::string> calls;

  // A screen of blanks in 07h, the BIOS palette, no keys, an empty log.
  void Reset();
  uint8_t CharAt(int row, int column) const;  // 1-based, as the kit counts
  uint8_t AttrAt(int row, int column) const;
  // The characters of a screen row from `column` on, `count` of them.
  std::string TextAt(int row, int column, int count) const;
  bool CursorHidden() const { return (cursor_start_line & 0x20) != 0; }
};

Machine& machine();

struct RunResult {
  bool exited;    // false: the program was waiting for a key when the script ran out
  int exit_code;  // valid when exited
};
// Runs the program on the machine as it is now.
RunResult RunProgram();
// Runs any piece of the program (a kit call, a window) the same way.
RunResult Run(void (*body)());

}  // namespace virtual_pc
