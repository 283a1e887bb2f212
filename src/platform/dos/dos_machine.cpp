// The platform seam on a real PC: each call is the BIOS, DOS or port service platform.h
// names. Compiled with `g++ -m16`: the code runs in real mode inside one 64 KB segment,
// with CS = DS = ES = SS as DOS sets them for a .COM program.
#include "platform/dos/far_memory.h"
#include "platform/entry.h"
#include "platform/platform.h"

namespace {

using dos::kBiosData;
using dos::kColorText;
using dos::PeekByte;
using dos::PeekWord;
using dos::PokeByte;
using dos::PokeWord;

// The interrupt vector table's segment.
constexpr uint16_t kVectors = 0x0000;

// Offsets in the BIOS data area.
constexpr uint16_t kTimerTicks = 0x006C;  // dword, counted up 18.2 times a second
constexpr uint16_t kBreakFlag = 0x0071;   // bit 7 set by the keyboard BIOS on Ctrl-Break
constexpr uint16_t kVideoDisplayData = 0x0089;

uint8_t InByte(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void OutByte(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

// Screen memory of page 0 in mode 3: 80 cells a row, two bytes a cell.
uint16_t CellOffset(int row, int column) {
  return static_cast<uint16_t>((row * platform::kScreenColumns + column) * 2);
}

bool TakeBreakFlag() {
  uint8_t flag = PeekByte(kBiosData, kBreakFlag);
  if ((flag & 0x80) == 0) return false;
  PokeByte(kBiosData, kBreakFlag, flag & 0x7F);
  return true;
}

// int 28h: DOS is idle, so resident programs (a print spooler, a network redirector) may work.
void DosIdle() { asm volatile("int $0x28" : : : "memory"); }

// int 2Fh AX=1680h: a multitasker (Windows, OS/2, DOSEMU) takes the rest of the time slice;
// without one the call changes nothing.
void ReleaseTimeSlice() {
  uint16_t ax = 0x1680;
  asm volatile("int $0x2f" : "+a"(ax) : : "bx", "cx", "dx", "memory");
}

// The mouse driver's state as int 33h AX=0003h last gave it: buttons (bit 0 left, 1 right,
// 2 middle) and the pointer's cell. Set when DosPrepareMachine finds a driver.
bool mouse_installed;
bool mouse_wheel;  // the driver counts the wheel too (the wheel extension of int 33h)
int mouse_wheel_steps;  // the wheel's steps counted by the driver and not yet reported
uint16_t mouse_buttons;
uint8_t mouse_row, mouse_column;

uint16_t MouseCall(uint16_t function) {
  asm volatile("int $0x33" : "+a"(function) : : "bx", "cx", "dx", "memory");
  return function;
}

// What changed since the driver was last asked, one change at a time: a button (left, right,
// middle, at the pointer's cell), else the pointer moved to another cell with a button held.
bool MouseChanged(platform::MouseReport* report) {
  uint16_t ax = 0x0003, bx, cx, dx;
  asm volatile("int $0x33" : "+a"(ax), "=b"(bx), "=c"(cx), "=d"(dx) : : "memory");
  // Text mode: the driver counts 8 of its pixels to a cell either way.
  uint8_t row = static_cast<uint8_t>(dx / 8), column = static_cast<uint8_t>(cx / 8);
  static const uint8_t kButtonOfBit[3] = {platform::kLeftButton, platform::kRightButton,
                                          platform::kMiddleButton};
  // With the wheel extension BH counts the wheel's steps since the last call (downward
  // positive), and the call clears it: the steps are reported one at a time.
  if (mouse_wheel) mouse_wheel_steps += static_cast<int8_t>(bx >> 8);
  if (mouse_wheel_steps != 0) {
    int step = mouse_wheel_steps < 0 ? -1 : 1;
    mouse_wheel_steps -= step;
    mouse_row = row;
    mouse_column = column;
    *report = {step < 0 ? platform::MouseAction::kWheelUp : platform::MouseAction::kWheelDown,
               platform::kLeftButton, row, column};
    return true;
  }
  uint16_t changed = (bx ^ mouse_buttons) & 7;
  for (int bit = 0; bit < 3; ++bit) {
    if (!(changed & (1 << bit))) continue;
    mouse_buttons ^= static_cast<uint16_t>(1 << bit);
    mouse_row = row;
    mouse_column = column;
    bool pressed = (mouse_buttons & (1 << bit)) != 0;
    *report = {pressed ? platform::MouseAction::kPress : platform::MouseAction::kRelease,
               kButtonOfBit[bit], row, column};
    return true;
  }
  bool moved = row != mouse_row || column != mouse_column;
  mouse_row = row;
  mouse_column = column;
  if (!moved || mouse_buttons == 0) return false;
  uint8_t held = (mouse_buttons & 1) ? platform::kLeftButton
                 : (mouse_buttons & 2) ? platform::kRightButton
                                       : platform::kMiddleButton;
  *report = {platform::MouseAction::kDrag, held, row, column};
  return true;
}

// The programmable interval timer counts this many periods a second.
constexpr uint32_t kTimerHertz = 1193182;
constexpr uint16_t kTimerControl = 0x43, kTimerChannel2 = 0x42, kSystemControl = 0x61;
constexpr uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3, binary
// Port 61h: bit 0 gates channel 2, bit 1 connects its output to the speaker.
constexpr uint8_t kSpeakerGateAndData = 0x03;

// Waits for whole timer ticks (about 55 ms each), for a BIOS without int 15h AH=86h.
void WaitTicks(uint16_t milliseconds) {
  uint32_t ticks = (milliseconds + 54u) / 55u;
  uint16_t last = PeekWord(kBiosData, kTimerTicks);
  while (ticks > 0) {
    uint16_t now = PeekWord(kBiosData, kTimerTicks);
    if (now != last) {
      last = now;
      --ticks;
    }
  }
}

}  // namespace

// Run by the start-up code before ProgramMain.
// From the start-up and the linker script: the block the far data was moved to, and where
// that data stands in the image.
extern "C" uint16_t far_data_segment;
extern "C" const char __far_data_start[];

extern "C" void DosPrepareMachine() {
  // The break flag stays set once the BIOS sets it: a press from before this program started
  // is not meant for it.
  TakeBreakFlag();
  // int 33h AX=0000h resets a mouse driver; with none, the vector may be null or point at an IRET.
  uint16_t offset = PeekWord(kVectors, 0x33 * 4);
  uint16_t segment = PeekWord(kVectors, 0x33 * 4 + 2);
  if ((offset != 0 || segment != 0) && PeekByte(segment, offset) != 0xCF) {
    mouse_installed = MouseCall(0x0000) == 0xFFFF;
  }
  if (mouse_installed) {
    // AX=0011h: a driver with the wheel extension answers 'WM' and sets bit 0 of CX.
    uint16_t ax = 0x0011, cx = 0;
    asm volatile("int $0x33" : "+a"(ax), "+c"(cx) : : "bx", "dx", "memory");
    mouse_wheel = ax == 0x574D && (cx & 1) != 0;
  }
}

namespace platform {

void PutCell(int row, int column, Cell cell) {
  PokeWord(kColorText, CellOffset(row, column), cell);
}
Cell GetCell(int row, int column) { return PeekWord(kColorText, CellOffset(row, column)); }

void SetCursorPosition(int row, int column) {
  uint16_t ax = 0x0200;
  uint16_t dx = static_cast<uint16_t>(row << 8 | (column & 0xFF));
  asm volatile("int $0x10" : "+a"(ax) : "b"(0), "d"(dx) : "memory");
}

void SetCursorShape(uint8_t start_line, uint8_t end_line) {
  uint16_t ax = 0x0100;
  uint16_t cx = static_cast<uint16_t>(start_line << 8 | end_line);
  asm volatile("int $0x10" : "+a"(ax) : "c"(cx) : "memory");
}

void SetBlinking(bool blinking) {
  uint16_t ax = 0x1003;
  asm volatile("int $0x10" : "+a"(ax) : "b"(blinking ? 1 : 0) : "memory");
}

uint8_t ReadPaletteRegister(uint8_t index) {
  uint16_t ax = 0x1007;
  uint16_t bx = index;
  asm volatile("int $0x10" : "+a"(ax), "+b"(bx) : : "memory");
  return static_cast<uint8_t>(bx >> 8);
}

void WritePaletteRegister(uint8_t index, uint8_t value) {
  uint16_t ax = 0x1000;
  asm volatile("int $0x10" : "+a"(ax) : "b"(static_cast<uint16_t>(value << 8 | index)) : "memory");
}

void ReadDacRegister(uint16_t reg, uint8_t* red, uint8_t* green, uint8_t* blue) {
  uint16_t ax = 0x1015;
  uint16_t cx, dx;
  asm volatile("int $0x10" : "+a"(ax), "=c"(cx), "=d"(dx) : "b"(reg) : "memory");
  *red = static_cast<uint8_t>(dx >> 8);
  *green = static_cast<uint8_t>(cx >> 8);
  *blue = static_cast<uint8_t>(cx);
}

void WriteDacRegister(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue) {
  uint16_t ax = 0x1010;
  asm volatile("int $0x10"
               : "+a"(ax)
               : "b"(reg), "c"(static_cast<uint16_t>(green << 8 | blue)),
                 "d"(static_cast<uint16_t>(red << 8))
               : "memory");
}

void SumDacToGray(uint16_t first, uint16_t count) {
  uint16_t ax = 0x101B;
  asm volatile("int $0x10" : "+a"(ax) : "b"(first), "c"(count) : "memory");
}

uint8_t ReadVideoDisplayData() { return PeekByte(kBiosData, kVideoDisplayData); }

void EnableDefaultPaletteLoad() {
  uint16_t ax = 0x1200;
  asm volatile("int $0x10" : "+a"(ax) : "b"(0x31) : "memory");
}

bool KeystrokeAvailable() {
  if (PeekByte(kBiosData, kBreakFlag) & 0x80) return true;
  uint16_t ax = 0x0100;
  bool empty;
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(empty) : : "memory");
  return !empty;
}

// The pointer shows while the program waits, and is hidden (int 33h AX=0001h, 0002h) before it
// writes to the screen again, so the driver never draws over what the program writes.
bool WaitForKeystrokeOrMouse(MouseReport* report) {
  if (!mouse_installed) {
    while (!KeystrokeAvailable()) DosIdle();
    return false;
  }
  MouseCall(0x0001);
  bool moused = false;
  while (!KeystrokeAvailable() && !(moused = MouseChanged(report))) {
    DosIdle();
    ReleaseTimeSlice();
  }
  MouseCall(0x0002);
  return moused;
}

Keystroke ReadKeystroke() {
  for (;;) {
    if (TakeBreakFlag()) return kCtrlBreak;
    uint16_t ax = 0x0100;
    bool empty;
    asm volatile("int $0x16" : "+a"(ax), "=@ccz"(empty) : : "memory");
    if (!empty) break;
    DosIdle();
  }
  uint16_t ax = 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "memory");
  return ax;
}

void FlushTypeAhead() {
  uint16_t ax = 0x0C06;
  asm volatile("int $0x21" : "+a"(ax) : "d"(0xFF) : "memory", "cc");
}

bool KeyReaches(uint8_t) { return true; }
void SetBeforeEnd(void (*)()) {}

void SpeakerOn(uint16_t hertz) {
  // The divisor register holds 16 bits (0 stands for 65536): below 19 Hz the lowest tone it has.
  uint16_t divisor = hertz > 18 ? static_cast<uint16_t>(kTimerHertz / hertz) : 0;
  OutByte(kTimerControl, kChannel2SquareWave);
  OutByte(kTimerChannel2, static_cast<uint8_t>(divisor));
  OutByte(kTimerChannel2, static_cast<uint8_t>(divisor >> 8));
  OutByte(kSystemControl, InByte(kSystemControl) | kSpeakerGateAndData);
}

void SpeakerOff() {
  OutByte(kSystemControl, InByte(kSystemControl) & static_cast<uint8_t>(~kSpeakerGateAndData));
}

void Delay(uint16_t milliseconds) {
  // int 15h AH=86h waits CX:DX microseconds on the real-time clock; an XT-class BIOS, or one
  // whose wait is already in use, says no with the carry flag.
  uint32_t microseconds = milliseconds * 1000ul;
  uint16_t ax = 0x8600;
  bool refused;
  asm volatile("int $0x15"
               : "+a"(ax), "=@ccc"(refused)
               : "c"(static_cast<uint16_t>(microseconds >> 16)),
                 "d"(static_cast<uint16_t>(microseconds))
               : "memory");
  if (refused) WaitTicks(milliseconds);
}

uint32_t TimeOfDay() {
  uint16_t ax = 0x2C00;
  uint16_t cx, dx;
  asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=d"(dx) : : "memory");
  uint32_t hours = cx >> 8, minutes = cx & 0xFF, seconds = dx >> 8, hundredths = dx & 0xFF;
  return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
}

FarBlock ReserveFarBlock(uint16_t bytes) {
  uint16_t ax = 0x4800;
  uint16_t paragraphs = static_cast<uint16_t>((bytes + 15ul) / 16);
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "b"(paragraphs) : "memory");
  // AX: the block's segment, which is its handle; DOS never gives segment 0.
  return failed ? kNoFarBlock : ax;
}

void CopyToFar(FarBlock block, uint16_t offset, const void* bytes, uint16_t count) {
  const uint8_t* from = static_cast<const uint8_t*>(bytes);
  for (uint16_t i = 0; i < count; ++i) PokeByte(block, static_cast<uint16_t>(offset + i), from[i]);
}

void CopyFromFar(FarBlock block, uint16_t offset, void* bytes, uint16_t count) {
  uint8_t* to = static_cast<uint8_t*>(bytes);
  for (uint16_t i = 0; i < count; ++i) to[i] = PeekByte(block, static_cast<uint16_t>(offset + i));
}

void CopyFarData(const void* at, void* bytes, uint16_t count) {
  CopyFromFar(far_data_segment,
              static_cast<uint16_t>(static_cast<const char*>(at) - __far_data_start), bytes, count);
}

void Exit(uint8_t code) {
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | code)));
  __builtin_unreachable();
}

}  // namespace platform
