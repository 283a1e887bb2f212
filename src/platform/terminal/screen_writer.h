// Turns the 80×25 cell buffer and the VGA palette into the bytes that bring a terminal up to
// date, sending only what changed since the last time.
#pragma once

#include <string>

#include "platform/model/vga_model.h"
#include "platform/platform.h"

namespace term {

using CellBuffer = platform::Cell[platform::kScreenRows][platform::kScreenColumns];

struct CursorView {
  int row, column;  // 0-based
  bool visible;
};

class ScreenWriter {
 public:
  // The terminal's screen is unknown: the next Present repaints every cell.
  void Invalidate() { screen_known_ = false; }
  // Takes the palette the terminal shows now (read at start-up), slot by slot in VGA order.
  void AssumePalette(int vga_color, platform::Rgb6 color);

  // Appends to `out` what brings the terminal to `cells`, `vga`'s colours and `cursor`.
  void Present(const CellBuffer& cells, const platform::VgaModel& vga, CursorView cursor,
               std::string* out);

  // Appends the sequences that put the terminal's own modes back, with the cursor at `cursor`.
  static void AppendRestore(CursorView cursor, std::string* out);

 private:
  void PresentPalette(const platform::VgaModel& vga, std::string* out);
  void PresentCells(const CellBuffer& cells, bool blinking, std::string* out);
  void AppendAttribute(uint8_t attr, bool blinking, std::string* out);

  bool screen_known_ = false;
  CellBuffer shown_;
  bool shown_blinking_ = true;
  bool palette_known_[16] = {};
  platform::Rgb6 palette_shown_[16] = {};
  // Where the terminal's cursor is, -1 when unknown; its colours, -1 when unknown.
  int cursor_row_ = -1, cursor_column_ = -1;
  int sgr_foreground_ = -1, sgr_background_ = -1;
  bool sgr_blink_ = false;
  int cursor_visible_ = -1;
};

}  // namespace term
