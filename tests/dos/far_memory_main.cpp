// MEMTEST.COM: the kit's far blocks under DOSBox when DOS has no memory to give. It takes
// every paragraph DOS has left, tries each user of a far block, gives the memory back and
// tries them again, and writes what each call gave back on the screen, one line each:
//
//   U <ring started> <a pushed record read back>     the undo ring
//   W <kept window opened> <window without saving opened>
//   P <PickFile's code>
//
// first after a line "-" (no memory left), then after a line "+" (the memory given back). 1 is
// true and 0 false.
#include <stdint.h>

#include "kit/file_picker.h"
#include "kit/program.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/undo_ring.h"
#include "kit/windows.h"

namespace {

int row = 1;

void Report(const ShortStr& line) { WriteAt(line, row++, 1, 0x07); }

ShortStr Bit(bool value) { return value ? " 1" : " 0"; }

// The blocks taken from DOS, each the largest one left when it was taken.
uint16_t taken[16];
int taken_count = 0;

// int 21h AH=48h; false when DOS refuses, with the largest block it has in `paragraphs`.
bool Allocate(uint16_t* paragraphs, uint16_t* segment) {
  uint16_t ax = 0x4800, bx = *paragraphs;
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "+b"(bx), "=@ccc"(failed) : : "memory");
  if (failed) {
    *paragraphs = bx;
  } else {
    *segment = ax;
  }
  return !failed;
}

void TakeAllMemory() {
  while (taken_count < 16) {
    uint16_t paragraphs = 0xFFFF, segment = 0;
    Allocate(&paragraphs, &segment);  // no block is that large: learns the largest
    if (paragraphs == 0 || !Allocate(&paragraphs, &segment)) return;
    taken[taken_count++] = segment;
  }
}

// int 21h AH=49h, with ES the block's segment.
void GiveAllMemoryBack() {
  while (taken_count > 0) {
    uint16_t ax = 0x4900;
    asm volatile("push %%es\n\tmovw %w1, %%es\n\tint $0x21\n\tpop %%es"
                 : "+a"(ax)
                 : "r"(taken[--taken_count])
                 : "memory", "cc");
  }
}

void TryEachUser() {
  uint8_t record[48], back[48] = {};
  for (int i = 0; i < 48; ++i) record[i] = static_cast<uint8_t>(i + 1);
  bool started = UndoRingStart(sizeof record);
  UndoRingPush(record);
  bool read_back = UndoRingCurrent(back) && back[0] == 1 && back[47] == 48;
  Report("U" + Bit(started) + Bit(read_back));

  WinHandle kept = kNoWindow, unkept = kNoWindow;
  bool kept_opened = WinOpen(kept, 40, 10, 60, 14, true, true, true, 0x70, 0x70, 0x70, "");
  if (kept_opened) WinClose(kept);
  bool unkept_opened = WinOpen(unkept, 40, 10, 60, 14, true, true, false, 0x70, 0x70, 0x70, "");
  if (unkept_opened) WinClose(unkept);
  Report("W" + Bit(kept_opened) + Bit(unkept_opened));

  ShortStr name;
  int code = PickFile("*.PAL", 0, 30, 5, 22, 1, PickColors{0xF0, 0xF1, 0xF1, 0x0F, 0xF9, 0xF9},
                      name);
  Report("P " + LongToStr(code));
}

}  // namespace

int ProgramMain() {
  KitInit();
  ClearWindow();
  TakeAllMemory();
  Report("-");
  TryEachUser();
  GiveAllMemoryBack();
  Report("+");
  TryEachUser();
  return 0;
}
