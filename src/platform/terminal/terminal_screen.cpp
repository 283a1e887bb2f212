// The full-screen platform's picture: the cells and the VGA palette the program writes, and
// what of them goes to the terminal and when.
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <string>

#include "platform/terminal/codec/cp437.h"
#include "platform/terminal/codec/sequences.h"
#include "platform/terminal/system/palette_access.h"
#include "platform/terminal/system/tty.h"
#include "platform/terminal/terminal.h"

namespace full_screen {

namespace {

// The console's own palette call sets the map that its next start reads back.
void SetConsoleMapIfChanged() {
  uint8_t map[term::kConsoleMapBytes];
  if (terminal.writer.ConsoleMapToSet(terminal.vga, map) && term::WriteConsoleMap(kOutput, map)) {
    terminal.writer.AssumeConsoleMap(map);
  }
}

// Blanks on black everywhere: how a DOS program clears the screen on its way out.
bool ClearedToBlack() {
  for (const auto& row : terminal.cells) {
    for (platform::Cell cell : row) {
      uint8_t character = platform::CellCharacter(cell);
      uint8_t background = platform::CellAttribute(cell) >> 4;
      if (terminal.vga.blinking) background &= 7;
      bool blank = character == ' ' || character == 0x00 || character == 0xFF;
      if (!blank || background != 0) return false;
    }
  }
  return true;
}

}  // namespace

term::CursorView Cursor() {
  if (terminal.cursor_hidden && terminal.own_cursor_row >= 0) {
    return term::CursorView{terminal.own_cursor_row, terminal.own_cursor_column, true};
  }
  return term::CursorView{terminal.cursor_row, terminal.cursor_column, !terminal.cursor_hidden};
}

// Everything the program drew since the last time goes out in one write.
void Present() {
  terminal.presented_ms = term::NowMs();
  terminal.picture_changed = false;
  if (terminal.too_small) {
    term::WriteAll(kOutput, terminal.notice.data(), terminal.notice.size());
    terminal.notice.clear();
    return;
  }
  if (terminal.writer.mode() == term::ColorMode::kConsoleIoctl) SetConsoleMapIfChanged();
  std::string out;
  terminal.writer.Present(terminal.cells, terminal.vga, Cursor(), &out);
  if (!out.empty()) term::WriteAll(kOutput, out.data(), out.size());
}

// The program's parting word, for where the screen it wrote it on is not the one left to the
// user: the characters it put since it last took a key, a line for each row, the blanks it
// cleared with left out.
std::string PartingText() {
  std::string text;
  for (int row = 0; row < platform::kScreenRows; ++row) {
    int first = platform::kScreenColumns, last = -1;
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      platform::Cell cell = terminal.cells[row][column];
      if (cell == terminal.at_last_key[row][column] || platform::CellCharacter(cell) == ' ')
        continue;
      if (first > column) first = column;
      last = column;
    }
    for (int column = first; column <= last; ++column) {
      char utf8[4];
      uint32_t glyph = term::Cp437ToUnicode(platform::CellCharacter(terminal.cells[row][column]));
      text.append(utf8, term::EncodeUtf8(glyph, utf8));
    }
    if (last >= 0) text += "\r\n";
  }
  return text;
}

// The terminal's own clear says the same as a screen of blanks on black, in a few bytes and
// in the terminal's own colours, which is what its user sees after the program. It is sent
// on an alternate screen the terminal did not say it shows, for a terminal may list one and
// ignore it (GNU screen does, unless told otherwise); the cursor goes where the program leaves
// it on the way out. Where the alternate screen is shown, leaving it takes the picture away:
// only its palette is left to send. The colours whose start the terminal did not report are
// given back to its own where the user did not change them.
void PresentLastScreen() {
  if (terminal.too_small) return Present();
  if (terminal.writer.mode() == term::ColorMode::kConsoleIoctl) SetConsoleMapIfChanged();
  std::string out;
  if (terminal.alternate_screen_shown) {
    terminal.writer.AppendPaletteChanges(terminal.vga, &out);
  } else if (ClearedToBlack()) {
    terminal.writer.AppendClearInOwnColors(terminal.vga, &out);
  } else {
    terminal.writer.Present(terminal.cells, terminal.vga, Cursor(), &out);
  }
  terminal.writer.AppendUnchangedResets(terminal.vga, &out);
  term::WriteAll(kOutput, out.data(), out.size());
}

// A picture that does not fit would be torn; a notice says what is needed instead, with the
// cursor hidden, and only F10 (or Alt-X) and Ctrl-C act until the window is large enough. The next
// Present paints the whole picture or the notice: like the picture, the notice shows only once
// the program waits for keys, so that a key typed in answer to it is not flushed by the start.
// The picture's last row holds only the bottom border of a frame on every screen: many
// terminals open at 24 rows, which show all the rest.
void FitToWindow() {
  constexpr int kFewestRows = platform::kScreenRows - 1;
  struct winsize size = {};
  if (ioctl(kOutput, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    size.ws_row = platform::kScreenRows;
    size.ws_col = platform::kScreenColumns;
  }
  bool was_too_small = terminal.too_small;
  terminal.too_small = size.ws_row < kFewestRows || size.ws_col < platform::kScreenColumns;
  terminal.writer.Invalidate(size.ws_row, size.ws_col);
  std::string out;
  if (!terminal.too_small) {
    // The next Present clears and draws the whole picture, with the cursor as it was.
    if (was_too_small) out = Cursor().visible ? term::kShowCursor : term::kHideCursor;
  } else {
    out = std::string(term::kResetAttributes) + term::kEraseScreen;
    char size_line[80];
    snprintf(size_line, sizeof size_line, "This window is %d \u00d7 %d; %s needs 80 \u00d7 %d.",
             size.ws_col, size.ws_row, terminal.program_name, kFewestRows);
    const char* const lines[] = {size_line, "Enlarge the window, or press F10 to quit."};
    int top = size.ws_row / 2 - 1 > 0 ? size.ws_row / 2 - 1 : 0;
    for (int line = 0; line < 2 && top + line < size.ws_row; ++line) {
      // Columns, not bytes: the times sign takes two bytes and one column.
      std::string text = lines[line];
      auto starts_column = [](char byte) { return (byte & 0xC0) != 0x80; };
      int columns = static_cast<int>(std::count_if(text.begin(), text.end(), starts_column));
      int column = columns < size.ws_col ? (size.ws_col - columns) / 2 : 0;
      term::AppendCursorPosition(top + line, column, &out);
      // A line wider than the window is cut at its last column, not inside a character.
      size_t end = 0;
      for (int shown = 0; end < text.size(); ++end) {
        if (starts_column(text[end]) && shown++ == size.ws_col) break;
      }
      out += text.substr(0, end);
    }
    out += term::kHideCursor;  // no cursor blinking beside the notice
    terminal.notice = out;
    return;
  }
  term::WriteAll(kOutput, out.data(), out.size());
}

}  // namespace full_screen

using namespace full_screen;

namespace platform {

void PutCell(int row, int column, Cell cell) {
  terminal.cells[row][column] = cell;
  terminal.own_colors[row][column] = false;
  if (row == terminal.own_cursor_row && column == terminal.own_cursor_column) {
    terminal.own_cursor_row = -1;
  }
}
Cell GetCell(int row, int column) { return terminal.cells[row][column]; }

void SetCursorPosition(int row, int column) {
  terminal.cursor_row = row;
  terminal.cursor_column = column;
  term::SetLeavingCursor(row, column);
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

// Only where OSC 10, 11 and 12 set them: a console or a terminal in direct colour shows the
// colours of the cells alone. Until the start-up's answers say which it is, not yet.
bool ReadDefaultColor(uint8_t which, uint8_t* red, uint8_t* green, uint8_t* blue) {
  if (which > 2 || !terminal.default_known[which] || terminal.writer.palette_held() ||
      terminal.writer.mode() != term::ColorMode::kOsc4Palette) {
    return false;
  }
  *red = terminal.default_colors[which].red;
  *green = terminal.default_colors[which].green;
  *blue = terminal.default_colors[which].blue;
  return true;
}

void WriteDefaultColor(uint8_t which, uint8_t red, uint8_t green, uint8_t blue) {
  if (which > 2 || !terminal.default_known[which]) return;
  terminal.default_colors[which] =
      Rgb6{static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
           static_cast<uint8_t>(blue & 63)};
  terminal.writer.WantDefaultColor(which, terminal.default_colors[which]);
}

void ShowDefaultColor(uint8_t which, int row, int column, int count) {
  for (int at = column; at < column + count && at < kScreenColumns; ++at) {
    terminal.own_colors[row][at] = true;
  }
  if (which == kCursorColor) {
    terminal.own_cursor_row = row;
    terminal.own_cursor_column = column;
  }
}

void SumDacToGray(uint16_t first, uint16_t count) { terminal.vga.SumToGray(first, count); }
uint8_t ReadVideoDisplayData() { return terminal.vga.video_display_data; }
void EnableDefaultPaletteLoad() { terminal.vga.video_display_data &= ~0x08; }

}  // namespace platform
