// The one seam between the programs and the machine they run on.
//
// Every call stands for one PC service: a video BIOS function, a keyboard BIOS function, a
// DOS function, a port write or a screen-memory access. The DOS backend issues exactly that
// service; the terminal and virtual backends keep the same observable behaviour on a model
// of the VGA. Rows and columns are 0-based here, as the BIOS counts them.
//
// This header is compiled into the 16-bit DOS program too: only <stdint.h> and <stddef.h>.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace platform {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// A text cell as screen memory holds it: character in the low byte, attribute in the high.
using Cell = uint16_t;
constexpr Cell MakeCell(uint8_t character, uint8_t attribute) {
  return static_cast<Cell>(character | (attribute << 8));
}
constexpr uint8_t CellCharacter(Cell cell) { return static_cast<uint8_t>(cell & 0xFF); }
constexpr uint8_t CellAttribute(Cell cell) { return static_cast<uint8_t>(cell >> 8); }

// Screen memory at B800h.
void PutCell(int row, int column, Cell cell);
Cell GetCell(int row, int column);

// int 10h AH=02h, page 0.
void SetCursorPosition(int row, int column);
// int 10h AH=01h: CH = start line, CL = end line; bit 5 of the start line hides the cursor.
void SetCursorShape(uint8_t start_line, uint8_t end_line);
// int 10h AX=1003h: BL = 1 makes attribute bit 7 blink, 0 makes it a bright background.
void SetBlinking(bool blinking);

// int 10h AX=1007h / 1000h: palette (attribute controller) registers 0..15.
uint8_t ReadPaletteRegister(uint8_t index);
void WritePaletteRegister(uint8_t index, uint8_t value);
// int 10h AX=1015h / 1010h: DAC registers, 6 bits per component.
void ReadDacRegister(uint16_t reg, uint8_t* red, uint8_t* green, uint8_t* blue);
void WriteDacRegister(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue);
// int 10h AX=101Bh: the BIOS replaces each register's colour by its grey value.
void SumDacToGray(uint16_t first, uint16_t count);
// The BIOS data byte at 0040h:0089h (video display data).
uint8_t ReadVideoDisplayData();
// int 10h AH=12h BL=31h AL=00h.
void EnableDefaultPaletteLoad();

// The BIOS keystroke: scan code in the high byte, character in the low byte; extended keys
// have character 0, and Ctrl-Break arrives as 0000h.
using Keystroke = uint16_t;
constexpr Keystroke kCtrlBreak = 0x0000;
// int 16h AH=01h.
bool KeystrokeAvailable();
// int 16h AH=00h: waits for a keystroke without spending the processor.
Keystroke ReadKeystroke();
// int 21h AX=0C06h DL=FFh: empties the type-ahead buffer, then takes one waiting character.
void FlushTypeAhead();
// Whether the extended key with this scan code reaches the program when it is pressed. On a
// PC every key does; a terminal may keep some for itself (its menu on F10, its help on F1).
bool KeyReaches(uint8_t scan_code);
// What runs before the program is ended from outside (a terminal's termination signal) where
// the screen is still there, or nullptr: as before Ctrl-Break. A PC is never ended so.
void SetBeforeEnd(void (*before_end)());

// The mouse, as int 33h reports it where a driver is installed (a terminal: where it reports
// the mouse): a button pressed or let go, the pointer moved with a button held, the wheel.
enum class MouseAction : uint8_t { kPress, kRelease, kDrag, kWheelUp, kWheelDown };
enum MouseButton : uint8_t { kLeftButton, kMiddleButton, kRightButton };
struct MouseReport {
  MouseAction action;
  uint8_t button;       // a MouseButton; for the wheel, the left one
  uint8_t row, column;  // the cell under the pointer, 0-based, at most 255
};
// Waits as ReadKeystroke does, for a keystroke or the mouse: true with *report when the mouse
// came first; false when a keystroke waits, which ReadKeystroke then returns at once.
// ReadKeystroke and KeystrokeAvailable pass over what the mouse did: they are for keys alone.
bool WaitForKeystrokeOrMouse(MouseReport* report);

// Timer channel 2 and port 61h.
void SpeakerOn(uint16_t hertz);
void SpeakerOff();
void Delay(uint16_t milliseconds);

// int 21h AH=2Ch: the time of day in hundredths of a second since midnight.
uint32_t TimeOfDay();

// Memory outside the program's own 64 KB segment, for large tables that the program reaches
// only by copying to and from them. On DOS a block is int 21h AH=48h (the start-up gives
// back to DOS what lies past the segment); elsewhere plain memory. A block stays reserved
// until the program ends.
using FarBlock = uint16_t;
constexpr FarBlock kNoFarBlock = 0;
// A block of `bytes`; kNoFarBlock when there is not that much memory left.
FarBlock ReserveFarBlock(uint16_t bytes);
// `count` bytes between the program's memory and the block, from `offset` in the block on.
void CopyToFar(FarBlock block, uint16_t offset, const void* bytes, uint16_t count);
void CopyFromFar(FarBlock block, uint16_t offset, void* bytes, uint16_t count);

// Texts and tables that the program only reads, kept out of its segment: declared with
// PALEDIT_FAR_DATA, they are read with CopyFarData alone. On DOS they follow the image in
// the file, and the start-up moves them into a far block of their own before the
// zero-initialised data and the stack take their place; elsewhere they are plain memory.
#define PALEDIT_FAR_DATA __attribute__((section(".far_data")))
// `count` bytes from `at`, an address in PALEDIT_FAR_DATA data, into the program's memory.
void CopyFarData(const void* at, void* bytes, uint16_t count);

// A terminal's own colours beside the 16: its text (foreground), background and cursor, as
// OSC 10, 11 and 12 set them. A PC has none; the DOS program is built without them
// (PALEDIT_NO_DEFAULT_COLORS), so that none of their code is in it.
#ifdef PALEDIT_NO_DEFAULT_COLORS
constexpr int kDefaultColors = 0;
#else
constexpr int kDefaultColors = 3;
enum DefaultColorRole : uint8_t { kTextColor, kBackgroundColor, kCursorColor };
// The colour in six bits per component; false where the platform does not know it (the
// terminal did not say), and then it cannot be set either.
bool ReadDefaultColor(uint8_t which, uint8_t* red, uint8_t* green, uint8_t* blue);
void WriteDefaultColor(uint8_t which, uint8_t red, uint8_t green, uint8_t blue);
// Cells [column, column + count) of `row`, once written, show colour `which` itself: the text
// colour as full blocks, the background as blanks; the cursor, wherever the program hides it,
// stands in the first of them. Writing any of those cells again ends it for that cell.
void ShowDefaultColor(uint8_t which, int row, int column, int count);
#endif

// Ends the program; nothing else is restored.
[[noreturn]] void Exit(uint8_t code);

}  // namespace platform
