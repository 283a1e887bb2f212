// A PC in memory for the tests: the VGA model, an 80×25 screen, a keyboard fed from a
// script and a log of every hardware service the program asks for, in order.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/model/vga_model.h"
#include "platform/platform.h"

namespace virtual_pc {

// A file of the virtual disk.
struct VirtualFile {
  std::string name;  // as on disk; found without regard to case, as DOS finds names
  std::string bytes;
  bool read_only = false;  // DOS refuses to write, truncate or delete it
  bool directory = false;  // an entry the search reports with attribute 10h; holds nothing
  uint16_t date = 0, time = 0;  // DOS format
};

// The disk as the file calls see it: one directory, the current one, plus faults to inject.
struct VirtualDisk {
  std::string current_directory = "C:\\";  // what a path may start with to name a file here
  std::vector<VirtualFile> files;           // in directory order, which the search keeps
  // The date and time a written file gets: 12 March 1995, 14:30:10.
  uint16_t date = 15 << 9 | 3 << 5 | 12, time = 14 << 11 | 30 << 5 | 5;
  bool create_fails = false;  // every create fails, as on a write-protected disk
  bool no_new_names = false;  // the directory takes no new entry
  int64_t free_bytes = -1;    // the disk is full after this many more bytes; -1: never
  bool close_fails = false;   // closing a file reports that its data did not reach the disk
  bool replace_fails = false;  // a complete replacement cannot take the old file's place

  // Open files: handle 5 is the first entry (0..4 are DOS's own standard handles).
  struct OpenFile {
    std::string name;  // empty once closed
    size_t position = 0;
    bool writable = false;
  };
  std::vector<OpenFile> open_files;
  // The replacements being written, by handle: the path of the file each is to replace.
  std::map<platform::FileHandle, std::string> replacements;
  // The search in progress: the mask, the attributes and the entry found next.
  std::string search_mask;
  uint8_t search_attributes = 0;
  size_t search_next = 0;

  VirtualFile& Add(const std::string& name, const std::string& bytes);
  // The file a path names (a name, or the current directory followed by a name), or null.
  VirtualFile* Find(const std::string& path);
};

// What the user does at one moment: types a key, or uses the mouse.
struct UserInput {
  UserInput(platform::Keystroke typed) : key(typed) {}
  UserInput(platform::MouseReport used) : is_mouse(true), mouse(used) {}
  bool is_mouse = false;
  platform::Keystroke key = 0;
  platform::MouseReport mouse = {};
};

struct Machine {
  platform::VgaModel vga;
  platform::Cell screen[platform::kScreenRows][platform::kScreenColumns];
  int cursor_row, cursor_column;  // 0-based, as the BIOS keeps them
  uint8_t cursor_start_line, cursor_end_line;
  uint8_t video_mode;  // as int 10h AH=0Fh reports it; 03h (80×25 colour text) after Reset

  // Keys already in the type-ahead buffer, oldest first, and the mouse's reports among them.
  std::vector<UserInput> type_ahead;
  // What the user does later: each group arrives, all at once, when the program waits for a
  // key with the buffer empty. When none are left, the run stops there.
  std::vector<std::vector<UserInput>> arrivals;
  size_t next_arrival;

  // The scan codes of the keys that never reach the program, as a terminal keeps some for
  // itself; none on a PC.
  std::vector<uint8_t> kept_keys;

  // A terminal's own text, background and cursor colours, where the test gives them (none
  // after Reset, as on a PC); the cells the program shows in them, and where its cursor stands
  // for the cursor's (-1: nowhere).
  bool default_known[3];
  platform::Rgb6 default_colors[3];
  bool own_colors[platform::kScreenRows][platform::kScreenColumns];
  int own_cursor_row, own_cursor_column;

  uint32_t time_of_day;  // what the clock says, in hundredths of a second since midnight

  VirtualDisk disk;

  // One line per hardware service, e.g. "SetPalReg 6 20" or "SpeakerOn 200".
  std::vector<std::string> calls;

  // A screen of blanks in 07h, the BIOS palette, no keys (every key reaching the program), an
  // empty disk, an empty log.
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
