// Runs DOS programs in a headless DOSBox under RUNKEYS.COM, our keystroke feeder, and reads
// back the state of the VGA it wrote down.
#pragma once

#include <stdint.h>

#include <time.h>

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace dostest {

// A word of the key script that is not a key: what the keyboard BIOS does on Ctrl-Break
// (bit 7 of 0040h:0071h, then int 1Bh), without the 0000h word it also stores.
constexpr platform::Keystroke kBreakFlagOnly = 0xFFFF;
// Nor is this: it and the three words after it are the mouse's state from then on, as
// RUNKEYS.COM's int 33h reports it: the buttons (bit 0 left, 1 right, 2 middle), the row and
// the column of the pointer's cell.
constexpr platform::Keystroke kMouseState = 0xFFFE;

// DUMP.BIN, byte for byte.
struct VgaDump {
  enum Kind : uint8_t { kBefore = 0, kWaiting = 1, kEnded = 2 };
  uint8_t kind;
  uint8_t exit_code;
  uint8_t exit_type;  // int 21h AH=4Dh: 0 a normal end, 1 ended by Ctrl-C
  uint8_t video_mode;
  uint8_t cursor_row, cursor_column, cursor_start_line, cursor_end_line;  // int 10h AH=03h
  uint8_t mode_control;        // attribute controller register 10h
  uint8_t video_display_data;  // 0040h:0089h
  uint16_t ticks;              // BIOS timer ticks (18.2 a second) the program ran for
  uint8_t port61_waiting;      // port 61h during the first int 15h AH=86h wait; FFh: none
  uint8_t port61_end;          // port 61h at the end; bits 0 and 1 on drive the speaker
  uint8_t pointer_shown;  // 1: RUNKEYS.COM's mouse driver was told to show its pointer
  uint8_t unused;
  uint8_t palette[16];  // attribute controller registers 0..15
  uint8_t dac[256][3];  // red, green, blue
  platform::Cell screen[platform::kScreenRows][platform::kScreenColumns];

  bool Blinking() const { return (mode_control & 0x08) != 0; }
  static bool Sounding(uint8_t port61) { return (port61 & 0x03) == 0x03; }
  // `count` characters of a screen row from `column` on, 1-based.
  std::string TextAt(int row, int column, int count) const;
};
static_assert(sizeof(VgaDump) == 4800, "the record RUNKEYS.COM writes");

struct DosRun {
  std::vector<std::string> before;  // DOS commands run first, e.g. "SETPAL.COM 06 06 32 0A 21"
  std::string program;              // run under RUNKEYS.COM, with any arguments after it;
                                    // empty: only the state is taken
  std::vector<platform::Keystroke> type_ahead;  // in the BIOS keyboard buffer at the start
  std::vector<platform::Keystroke> keys;        // typed one at a time as the program asks,
                                                // and the mouse moved
  // Files put in the folder first, by path inside it ("SUB/A.PAL"); a path that ends in "/"
  // is a directory. A `modified` time other than 0 becomes the file's modification time.
  struct HostFile {
    std::string path, bytes;
    time_t modified = 0;
  };
  std::vector<HostFile> files;
};

// Runs DOSBox in a temporary folder of its own, with a hard time limit. False, with the
// reason in `error`, when no state came back. `folder_after`, when given, receives every
// file the folder holds after the run, by path inside it.
bool RunInDosbox(const DosRun& run, VgaDump* dump, std::string* error,
                 std::map<std::string, std::string>* folder_after = nullptr);

}  // namespace dostest
