#include "platform/terminal/screen_writer.h"

#include "platform/terminal/ansi_colors.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/terminal_palette.h"

namespace term {

namespace {

void AppendNumber(int value, std::string* out) { *out += std::to_string(value); }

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

void ScreenWriter::AssumePalette(int vga_color, Rgb8 reported) {
  AssumePalette(vga_color, ToRgb6(reported));
  start_colors_.Take(AnsiSlot(vga_color), reported);
}

void ScreenWriter::Present(const CellBuffer& cells, const platform::VgaModel& vga,
                           CursorView cursor, std::string* out) {
  bool color_changed[16];
  UpdatePalette(vga, color_changed, out);
  PresentCells(cells, vga, color_changed, out);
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

void ScreenWriter::UpdatePalette(const platform::VgaModel& vga, bool changed[16],
                                 std::string* out) {
  for (int color = 0; color < 16; ++color) {
    platform::Rgb6 shown = vga.ShownColor(color);
    changed[color] = !palette_known_[color] || palette_shown_[color] != shown;
    if (!changed[color]) continue;
    palette_known_[color] = true;
    palette_shown_[color] = shown;
    if (mode_ == ColorMode::kColor256) nearest256_[color] = Nearest256(shown);
    if (mode_ == ColorMode::kOsc4Palette) {
      AppendOsc4Color(AnsiSlot(color), start_colors_.ToSend(AnsiSlot(color), shown), out);
    } else if (mode_ == ColorMode::kConsoleEscape) {
      AppendConsoleColor(AnsiSlot(color), shown, out);
    }
  }
}

void ScreenWriter::PresentCells(const CellBuffer& cells, const platform::VgaModel& vga,
                                const bool color_changed[16], std::string* out) {
  // Bit 7 of every attribute means something else now.
  if (vga.blinking != shown_blinking_) screen_known_ = false;
  shown_blinking_ = vga.blinking;
  if (!screen_known_) {
    sgr_foreground_.clear();
    sgr_background_.clear();
    sgr_blink_.clear();
    cursor_row_ = cursor_column_ = -1;
  }
  bool recolor = DrawsDirectColors();
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      platform::Cell cell = cells[row][column];
      uint8_t attr = platform::CellAttribute(cell);
      bool colors_moved = recolor && (color_changed[attr & 15] || color_changed[attr >> 4] ||
                                      color_changed[(attr >> 4) & 7]);
      if (screen_known_ && shown_[row][column] == cell && !colors_moved) continue;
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
      AppendAttribute(attr, vga, out);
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

namespace {

void AppendTrueColor(bool foreground, platform::Rgb6 color, std::string* out) {
  *out += foreground ? "38;2;" : "48;2;";
  AppendNumber(Scale6To8(color.red), out);
  *out += ';';
  AppendNumber(Scale6To8(color.green), out);
  *out += ';';
  AppendNumber(Scale6To8(color.blue), out);
}

void AppendColor256(bool foreground, int index, std::string* out) {
  *out += foreground ? "38;5;" : "48;5;";
  AppendNumber(index, out);
}

}  // namespace

void ScreenWriter::AppendAttribute(uint8_t attr, const platform::VgaModel& vga, std::string* out) {
  // Foreground 8..15 is the bright set (SGR 90..97), never bold, which some terminals draw
  // as a heavier font. Bit 7 is a bright background (100..107) or blinking (5); the console
  // shows its blink bit as a bright background.
  int foreground = attr & 0x0F;
  bool bit7 = (attr & 0x80) != 0;
  int background = (attr >> 4) & (vga.blinking ? 7 : 15);
  bool console = mode_ == ColorMode::kConsoleEscape || mode_ == ColorMode::kConsoleIoctl;
  std::string sgr_foreground, sgr_background;
  if (mode_ == ColorMode::kTrueColor) {
    AppendTrueColor(true, vga.ShownColor(foreground), &sgr_foreground);
    AppendTrueColor(false, vga.ShownColor(background), &sgr_background);
  } else if (mode_ == ColorMode::kColor256) {
    AppendColor256(true, nearest256_[foreground], &sgr_foreground);
    AppendColor256(false, nearest256_[background], &sgr_background);
  } else {
    AppendNumber((foreground < 8 ? 30 : 90) + AnsiSlot(foreground & 7), &sgr_foreground);
    bool bright = background > 7 && !console;
    AppendNumber((bright ? 100 : 40) + AnsiSlot(background & 7), &sgr_background);
  }
  std::string sgr_blink = bit7 && (vga.blinking || console) ? "5" : "25";

  std::string parameters;
  auto add = [&](const std::string& wanted, std::string* sent) {
    if (wanted == *sent) return;
    if (!parameters.empty()) parameters += ';';
    parameters += wanted;
    *sent = wanted;
  };
  add(sgr_foreground, &sgr_foreground_);
  add(sgr_background, &sgr_background_);
  add(sgr_blink, &sgr_blink_);
  if (!parameters.empty()) *out += "\x1b[" + parameters + "m";
}

int Nearest256(platform::Rgb6 color) {
  // The cube's six levels and the grey ramp's 24 steps, in 8-bit values.
  static const int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
  int target[3] = {Scale6To8(color.red), Scale6To8(color.green), Scale6To8(color.blue)};
  auto distance = [&](int r, int g, int b) {
    return (r - target[0]) * (r - target[0]) + (g - target[1]) * (g - target[1]) +
           (b - target[2]) * (b - target[2]);
  };
  int best = 16, best_distance = 1 << 30;
  for (int index = 16; index < 256; ++index) {
    int r, g, b;
    if (index < 232) {
      int cube = index - 16;
      r = kCubeLevels[cube / 36];
      g = kCubeLevels[cube / 6 % 6];
      b = kCubeLevels[cube % 6];
    } else {
      r = g = b = 8 + 10 * (index - 232);
    }
    int d = distance(r, g, b);
    if (d < best_distance) {
      best = index;
      best_distance = d;
    }
  }
  return best;
}

void ScreenWriter::AppendRestore(CursorView cursor, std::string* out) {
  *out += "\x1b[0m";    // SGR: the terminal's own colours
  *out += "\x1b[?7h";   // DECAWM: autowrap back on
  AppendCursorPosition(cursor.row, cursor.column, out);
  *out += "\x1b[?25h";  // DECTCEM: cursor shown
}

}  // namespace term
