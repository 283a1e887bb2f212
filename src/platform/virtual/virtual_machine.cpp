#include "platform/virtual/virtual_machine.h"

#include <setjmp.h>

#include "platform/entry.h"

namespace virtual_pc {

namespace {

Machine the_machine;
// The wait for a key was logged as the key's read, which then follows without a line of its
// own: the log reads as it did before the mouse.
bool read_logged;

// The program ends (or waits for a key no one will type) deep inside its own calls; the run
// jumps back out. Nothing on the program's side has a destructor to skip.
jmp_buf run_end;
bool running;
RunResult result;

[[noreturn]] void EndRun(bool exited, int exit_code) {
  result = RunResult{exited, exit_code};
  longjmp(run_end, 1);
}

void Log(const std::string& call) { the_machine.calls.push_back(call); }

std::string Args(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += " " + std::to_string(value);
  return text;
}

}  // namespace

Machine& machine() { return the_machine; }

void Machine::Reset() {
  read_logged = false;
  vga.Reset();
  for (auto& row : screen) {
    for (auto& cell : row) cell = platform::MakeCell(' ', 0x07);
  }
  for (int which = 0; which < 3; ++which) {
    default_known[which] = false;
    default_colors[which] = {};
  }
  for (auto& row : own_colors) {
    for (bool& own : row) own = false;
  }
  own_cursor_row = own_cursor_column = -1;
  cursor_row = cursor_column = 0;
  cursor_start_line = 0x06;
  cursor_end_line = 0x07;
  video_mode = 0x03;
  type_ahead.clear();
  arrivals.clear();
  next_arrival = 0;
  time_of_day = 0;
  disk = VirtualDisk{};
  calls.clear();
  kept_keys.clear();
}

uint8_t Machine::CharAt(int row, int column) const {
  return platform::CellCharacter(screen[row - 1][column - 1]);
}

uint8_t Machine::AttrAt(int row, int column) const {
  return platform::CellAttribute(screen[row - 1][column - 1]);
}

std::string Machine::TextAt(int row, int column, int count) const {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(CharAt(row, column + i));
  return text;
}

RunResult Run(void (*body)()) {
  running = true;
  if (setjmp(run_end) == 0) {
    body();
    result = RunResult{false, 0};
  }
  running = false;
  return result;
}

RunResult RunProgram() {
  return Run([] { EndRun(true, ProgramMain()); });
}

}  // namespace virtual_pc

namespace platform {

using virtual_pc::Args;
using virtual_pc::Log;
using virtual_pc::read_logged;
using virtual_pc::the_machine;

void PutCell(int row, int column, Cell cell) {
  the_machine.screen[row][column] = cell;
  the_machine.own_colors[row][column] = false;
  if (row == the_machine.own_cursor_row && column == the_machine.own_cursor_column) {
    the_machine.own_cursor_row = the_machine.own_cursor_column = -1;
  }
}
Cell GetCell(int row, int column) { return the_machine.screen[row][column]; }

void SetCursorPosition(int row, int column) {
  the_machine.cursor_row = row;
  the_machine.cursor_column = column;
}

void SetCursorShape(uint8_t start_line, uint8_t end_line) {
  the_machine.cursor_start_line = start_line;
  the_machine.cursor_end_line = end_line;
}

void SetBlinking(bool blinking) {
  Log("SetBlinking" + Args({blinking}));
  the_machine.vga.blinking = blinking;
}

uint8_t ReadPaletteRegister(uint8_t index) {
  Log("GetPalReg" + Args({index}));
  return the_machine.vga.palette_register[index & 15];
}

void WritePaletteRegister(uint8_t index, uint8_t value) {
  Log("SetPalReg" + Args({index, value}));
  the_machine.vga.WritePaletteRegister(index, value);
}

void ReadDacRegister(uint16_t reg, uint8_t* red, uint8_t* green, uint8_t* blue) {
  Log("GetDac" + Args({reg}));
  const Rgb6& color = the_machine.vga.dac[reg & 0xFF];
  *red = color.red;
  *green = color.green;
  *blue = color.blue;
}

void WriteDacRegister(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue) {
  Log("SetDac" + Args({reg, red, green, blue}));
  the_machine.vga.WriteDac(reg, red, green, blue);
}

bool ReadDefaultColor(uint8_t which, uint8_t* red, uint8_t* green, uint8_t* blue) {
  if (which > 2 || !the_machine.default_known[which]) return false;
  *red = the_machine.default_colors[which].red;
  *green = the_machine.default_colors[which].green;
  *blue = the_machine.default_colors[which].blue;
  return true;
}

void WriteDefaultColor(uint8_t which, uint8_t red, uint8_t green, uint8_t blue) {
  Log("SetDefaultColor" + Args({which, red, green, blue}));
  if (which <= 2 && the_machine.default_known[which]) {
    the_machine.default_colors[which] = Rgb6{red, green, blue};
  }
}

void ShowDefaultColor(uint8_t which, int row, int column, int count) {
  for (int at = column; at < column + count && at < kScreenColumns; ++at) {
    the_machine.own_colors[row][at] = true;
  }
  if (which == kCursorColor) {
    the_machine.own_cursor_row = row;
    the_machine.own_cursor_column = column;
  }
}

void SumDacToGray(uint16_t first, uint16_t count) {
  Log("SumToGray" + Args({first, count}));
  the_machine.vga.SumToGray(first, count);
}

uint8_t ReadVideoDisplayData() {
  Log("ReadVideoDisplayData");
  return the_machine.vga.video_display_data;
}

void EnableDefaultPaletteLoad() {
  Log("EnableDefaultPaletteLoad");
  the_machine.vga.video_display_data &= ~0x08;
}

namespace {
// The user types the next group of keys, or the script is over and the run stops here.
void AwaitArrival() {
  if (the_machine.next_arrival == the_machine.arrivals.size()) virtual_pc::EndRun(false, 0);
  for (const virtual_pc::UserInput& input : the_machine.arrivals[the_machine.next_arrival++]) {
    the_machine.type_ahead.push_back(input);
  }
}

// For the calls that want keys alone.
void DropMouseReports() {
  std::vector<virtual_pc::UserInput>& ahead = the_machine.type_ahead;
  while (!ahead.empty() && ahead.front().is_mouse) ahead.erase(ahead.begin());
}

virtual_pc::UserInput TakeInput() {
  while (the_machine.type_ahead.empty()) AwaitArrival();
  virtual_pc::UserInput input = the_machine.type_ahead.front();
  the_machine.type_ahead.erase(the_machine.type_ahead.begin());
  return input;
}
}  // namespace

bool KeystrokeAvailable() {
  DropMouseReports();
  if (the_machine.type_ahead.empty() && the_machine.next_arrival < the_machine.arrivals.size()) {
    AwaitArrival();
  }
  DropMouseReports();
  return !the_machine.type_ahead.empty();
}

bool WaitForKeystrokeOrMouse(MouseReport* report) {
  if (!read_logged) Log("ReadKey");
  read_logged = true;
  while (the_machine.type_ahead.empty()) AwaitArrival();
  if (!the_machine.type_ahead.front().is_mouse) return false;
  *report = TakeInput().mouse;
  read_logged = false;
  Log("Mouse" + Args({static_cast<int>(report->action), report->button, report->row,
                      report->column}));
  return true;
}

Keystroke ReadKeystroke() {
  if (!read_logged) Log("ReadKey");
  read_logged = false;
  for (;;) {
    virtual_pc::UserInput input = TakeInput();
    if (!input.is_mouse) return input.key;
  }
}

void FlushTypeAhead() {
  Log("FlushKeyboard");
  the_machine.type_ahead.clear();
}

void SetBeforeEnd(void (*)()) {}

bool KeyReaches(uint8_t scan_code) {
  for (uint8_t kept : the_machine.kept_keys) {
    if (kept == scan_code) return false;
  }
  return true;
}

void SpeakerOn(uint16_t hertz) { Log("SpeakerOn" + Args({hertz})); }
void SpeakerOff() { Log("SpeakerOff"); }
void Delay(uint16_t milliseconds) { Log("Delay" + Args({milliseconds})); }

uint32_t TimeOfDay() {
  Log("TimeOfDay");
  return the_machine.time_of_day;
}

void Exit(uint8_t code) {
  Log("Exit" + Args({code}));
  virtual_pc::EndRun(true, code);
}

}  // namespace platform
