#include "platform/terminal/screen_writer.h"

#include <stdio.h>

#include "platform/terminal/ansi_colors.h"
#include "platform/terminal/cp437.h"

namespace term {

namespace {

void AppendNumber(int value, std::string* out) { *out += std::to_string(value); }

void AppendHex2(uint8_t value, std::string* out) {
  char digits[3];
  snprintf(digits, sizeof digits, "%02x", value);
  *out += digits;
}

void AppendCursorPosition(int row, int column, std::string* out) {
  *out += "\x1b[";  // CUP, 1-based
  AppendNumber(row + 1, out);
  *out += ';';
  AppendNumber(column + 1, out);
  *out += 'H';
}

}  // namespace

void ScreenWriter::AssumePalette(int vga_color, platform::Rgb6 color) {
  palette_known_[vga_color] = true;
  palette_shown_[vga_color] = color;
}

void ScreenWriter::Present(const CellBuffer& cells, const platform::VgaModel& vga,
                           CursorView cursor, std::string* out) {
  PresentPalette(vga, out);
  PresentCells(cells, vga.blinking, out);
  if (cursor.visible && (cursor.row != cursor_row_ || cursor.column != cursor_column_)) {
    AppendCursorPosition(cursor.row, cursor.column, out);
    cursor_row_ = cursor.row;
    cursor_column_ = cursor.column;
  }
  if (cursor_visible_ != static_cast<int>(cursor.visible)) {
    *out += cursor.visible ? "\x1b[?25h" : "\x1b[?25l";  // DECTCEM
    cursor_visible_ = cursor.visible;
  }
}

void ScreenWriter::PresentPalette(const platform::VgaModel& vga, std::string* out) {
  for (int color = 0; color < 16; ++color) {
    platform::Rgb6 shown = vga.ShownColor(color);
    if (palette_known_[color] && palette_shown_[color] == shown) continue;
    // OSC 4: set one slot of the terminal's 16-colour palette.
    *out += "\x1b]4;";
    AppendNumber(AnsiSlot(color), out);
    *out += ";rgb:";
    AppendHex2(Scale6To8(shown.red), out);
    *out += '/';
    AppendHex2(Scale6To8(shown.green), out);
    *out += '/';
    AppendHex2(Scale6To8(shown.blue), out);
    *out += '\a';
    palette_known_[color] = true;
    palette_shown_[color] = shown;
  }
}

void ScreenWriter::PresentCells(const CellBuffer& cells, bool blinking, std::string* out) {
  // Bit 7 of every attribute means something else now.
  if (blinking != shown_blinking_) screen_known_ = false;
  shown_blinking_ = blinking;
  if (!screen_known_) {
    sgr_foreground_ = sgr_background_ = -1;
    cursor_row_ = cursor_column_ = -1;
  }
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      platform::Cell cell = cells[row][column];
      if (screen_known_ && shown_[row][column] == cell) continue;
      if (row != cursor_row_ || column != cursor_column_) {
        int gap = column - cursor_column_;
        if (row == cursor_row_ && gap > 0 && gap < 4) {
          *out += "\x1b[";  // CUF: shorter than a full position for a small gap
          AppendNumber(gap, out);
          *out += 'C';
        } else {
          AppendCursorPosition(row, column, out);
        }
      }
      AppendAttribute(platform::CellAttribute(cell), blinking, out);
      char utf8[4];
      out->append(utf8, EncodeUtf8(Cp437ToUnicode(platform::CellCharacter(cell)), utf8));
      shown_[row][column] = cell;
      cursor_row_ = row;
      // Autowrap is off, so the last column holds the cursor; leave its position unknown.
      cursor_column_ = column + 1 < platform::kScreenColumns ? column + 1 : -1;
    }
  }
  screen_known_ = true;
}

void ScreenWriter::AppendAttribute(uint8_t attr, bool blinking, std::string* out) {
  // Foreground 8..15 is the bright set (SGR 90..97), never bold, which some terminals draw
  // as a heavier font. Bit 7 is a bright background (100..107) or blinking (5).
  int foreground = attr & 0x0F;
  int background = (attr >> 4) & 0x07;
  bool bit7 = (attr & 0x80) != 0;
  int sgr_foreground = (foreground < 8 ? 30 : 90) + AnsiSlot(foreground & 7);
  int sgr_background = (bit7 && !blinking ? 100 : 40) + AnsiSlot(background);
  bool blink = bit7 && blinking;
  if (sgr_foreground == sgr_foreground_ && sgr_background == sgr_background_ &&
      blink == sgr_blink_) {
    return;
  }
  *out += "\x1b[";
  bool first = true;
  auto add = [&](int parameter) {
    if (!first) *out += ';';
    AppendNumber(parameter, out);
    first = false;
  };
  if (sgr_foreground != sgr_foreground_) add(sgr_foreground);
  if (sgr_background != sgr_background_) add(sgr_background);
  if (blink != sgr_blink_ || sgr_foreground_ < 0) add(blink ? 5 : 25);
  *out += 'm';
  sgr_foreground_ = sgr_foreground;
  sgr_background_ = sgr_background;
  sgr_blink_ = blink;
}

void ScreenWriter::AppendRestore(CursorView cursor, std::string* out) {
  *out += "\x1b[0m";    // SGR: the terminal's own colours
  *out += "\x1b[?7h";   // DECAWM: autowrap back on
  AppendCursorPosition(cursor.row, cursor.column, out);
  *out += "\x1b[?25h";  // DECTCEM: cursor shown
}

}  // namespace term
