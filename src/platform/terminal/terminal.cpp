// The platform on a terminal: the terminal's 16-colour palette is the VGA's DAC, its screen
// the text screen, its keyboard the BIOS keyboard.
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <deque>
#include <string>

#include "platform/model/vga_model.h"
#include "platform/platform.h"
#include "platform/terminal/ansi_colors.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/palette_replies.h"
#include "platform/terminal/screen_writer.h"
#include "platform/terminal/tty.h"

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
// Guards only against a terminal that answers nothing at all, not even the fence.
constexpr int kReplyDeadlineMs = 1000;

struct Terminal {
  platform::VgaModel vga;
  term::CellBuffer cells;
  int cursor_row = 0, cursor_column = 0;
  bool cursor_hidden = false;
  term::ScreenWriter writer;
  term::KeyDecoder decoder;
  std::deque<platform::Keystroke> keys;
};
Terminal terminal;

uint64_t NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

term::CursorView Cursor() {
  return term::CursorView{terminal.cursor_row, terminal.cursor_column, !terminal.cursor_hidden};
}

// Everything the program drew since the last time goes out in one write.
void Present() {
  std::string out;
  terminal.writer.Present(terminal.cells, terminal.vga, Cursor(), &out);
  if (!out.empty()) term::WriteAll(kOutput, out.data(), out.size());
}

[[noreturn]] void LeaveTerminal(int code) {
  std::string restore;
  term::ScreenWriter::AppendRestore(Cursor(), &restore);
  term::SetRestoreSequence(restore.data(), restore.size());
  term::LeaveRawMode();
  exit(code);
}

// Waits up to timeout_ms (-1: as long as it takes) for input and hands it to the decoder.
// Returns false when there was none. A closed terminal ends the program.
bool ReadInput(int timeout_ms) {
  struct pollfd input = {kInput, POLLIN, 0};
  int ready = poll(&input, 1, timeout_ms);
  if (ready <= 0) return false;
  uint8_t bytes[256];
  ssize_t count = read(kInput, bytes, sizeof bytes);
  if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) LeaveTerminal(1);
  if (count < 0) return false;
  terminal.decoder.Feed(bytes, static_cast<size_t>(count), NowMs());
  return true;
}

void CollectKeys() {
  terminal.decoder.Tick(NowMs());
  platform::Keystroke key;
  while (terminal.decoder.Next(&key)) terminal.keys.push_back(key);
}

void CapturePalette() {
  term::WriteAll(kOutput, term::kPaletteQueries, term::kPaletteQueriesLength);
  term::PaletteReplies replies;
  uint64_t deadline = NowMs() + kReplyDeadlineMs;
  while (!replies.FenceSeen()) {
    uint64_t now = NowMs();
    if (now >= deadline) break;
    struct pollfd input = {kInput, POLLIN, 0};
    if (poll(&input, 1, static_cast<int>(deadline - now)) <= 0) continue;
    uint8_t bytes[512];
    ssize_t count = read(kInput, bytes, sizeof bytes);
    if (count > 0) replies.Feed(bytes, static_cast<size_t>(count));
  }
  for (int color = 0; color < 16; ++color) {
    int slot = term::AnsiSlot(color);
    if (!replies.Answered(slot)) continue;
    platform::Rgb6 shown = replies.Color(slot);
    terminal.vga.dac[terminal.vga.palette_register[color]] = shown;
    terminal.writer.AssumePalette(color, shown);
  }
}

}  // namespace

namespace platform {

void PutCell(int row, int column, Cell cell) { terminal.cells[row][column] = cell; }
Cell GetCell(int row, int column) { return terminal.cells[row][column]; }

void SetCursorPosition(int row, int column) {
  terminal.cursor_row = row;
  terminal.cursor_column = column;
}

void SetCursorShape(uint8_t start_line, uint8_t /*end_line*/) {
  // A terminal's cursor has the user's own shape; only hiding it carries over.
  terminal.cursor_hidden = (start_line & 0x20) != 0;
}

void SetBlinking(bool blinking) { terminal.vga.blinking = blinking; }

uint8_t ReadPaletteRegister(uint8_t index) { return terminal.vga.palette_register[index & 15]; }
void WritePaletteRegister(uint8_t index, uint8_t value) {
  terminal.vga.WritePaletteRegister(index, value);
}

void ReadDacRegister(uint16_t reg, uint8_t* red, uint8_t* green, uint8_t* blue) {
  const Rgb6& color = terminal.vga.dac[reg & 0xFF];
  *red = color.red;
  *green = color.green;
  *blue = color.blue;
}

void WriteDacRegister(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue) {
  terminal.vga.WriteDac(reg, red, green, blue);
}

void SumDacToGray(uint16_t first, uint16_t count) { terminal.vga.SumToGray(first, count); }
uint8_t ReadVideoDisplayData() { return terminal.vga.video_display_data; }
void EnableDefaultPaletteLoad() { terminal.vga.video_display_data &= ~0x08; }

bool KeystrokeAvailable() {
  ReadInput(0);
  CollectKeys();
  return !terminal.keys.empty();
}

Keystroke ReadKeystroke() {
  Present();
  for (;;) {
    CollectKeys();
    if (!terminal.keys.empty()) break;
    ReadInput(terminal.decoder.MsUntilDeadline(NowMs()));
  }
  Keystroke key = terminal.keys.front();
  terminal.keys.pop_front();
  return key;
}

void FlushTypeAhead() {
  while (ReadInput(0)) {
  }
  CollectKeys();
  terminal.keys.clear();
}

void SpeakerOn(uint16_t /*hertz*/) {
  Present();
  term::WriteAll(kOutput, "\a", 1);
}

void SpeakerOff() {}

void Delay(uint16_t milliseconds) {
  Present();
  struct timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

uint32_t TimeOfDay() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  return static_cast<uint32_t>((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 100 +
                               now.tv_nsec / 10000000);
}

void Exit(uint8_t code) {
  Present();
  LeaveTerminal(code);
}

}  // namespace platform

int main() {
  if (!isatty(kInput) || !isatty(kOutput)) {
    fputs("paledit: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  if (!term::EnterRawMode(kInput)) {
    fputs("paledit: cannot switch the terminal to raw mode\n", stderr);
    return 1;
  }
  static const char kRestore[] = "\x1b[0m\x1b[?7h\x1b[?25h\r\n";
  term::SetRestoreSequence(kRestore, sizeof kRestore - 1);
  term::InstallRestoreHandlers();

  terminal.vga.Reset();
  for (auto& row : terminal.cells) {
    for (auto& cell : row) cell = platform::MakeCell(' ', 0x07);
  }
  CapturePalette();
  // Autowrap off, so that the bottom-right cell does not scroll; the whole terminal cleared,
  // since the program draws only its top-left 80×25.
  static const char kSetUp[] = "\x1b[?7l\x1b[0m\x1b[2J";
  term::WriteAll(kOutput, kSetUp, sizeof kSetUp - 1);
  platform::Exit(static_cast<uint8_t>(ProgramMain()));
}
