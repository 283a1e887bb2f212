// Turns the 80×25 cell buffer and the VGA palette into the bytes that bring a terminal up to
// date, sending only what changed since the last time.
#pragma once

#include <string>

#include "platform/model/vga_model.h"
#include "platform/platform.h"
#include "platform/terminal/terminal_palette.h"

namespace term {

using CellBuffer = platform::Cell[platform::kScreenRows][platform::kScreenColumns];

struct CursorView {
  int row, column;  // 0-based
  bool visible;
};

// How a terminal is told what the 16 text colours look like.
enum class ColorMode {
  // Cells name ANSI palette slots; the palette is set with OSC 4.
  kOsc4Palette,
  // The Linux console: cells name slots, but bright backgrounds come from the blink bit, as
  // the console has no SGR 100..107; the palette is set with ESC ] P.
  kConsoleEscape,
  // The same cells, with the palette set by the caller through the console's ioctl.
  kConsoleIoctl,
  // The palette cannot be changed: every cell carries its colour, 24-bit or the nearest of
  // the 256-colour table, and a palette change repaints the cells of the colours it changed.
  kTrueColor,
  kColor256,
};

class ScreenWriter {
 public:
  explicit ScreenWriter(ColorMode mode = ColorMode::kOsc4Palette) : mode_(mode) {}
  void SetMode(ColorMode mode) { mode_ = mode; }
  ColorMode mode() const { return mode_; }

  // The terminal's screen is unknown: the next Present repaints every cell.
  void Invalidate() { screen_known_ = false; }
  // Takes the colour the terminal shows now for VGA colour 0..15 (read at start-up): as a DAC
  // colour, or as the terminal reported it, which is sent again whenever the colour comes back.
  void AssumePalette(int vga_color, platform::Rgb6 color);
  void AssumePalette(int vga_color, Rgb8 reported);

  // Appends to `out` what brings the terminal to `cells`, `vga`'s colours and `cursor`.
  void Present(const CellBuffer& cells, const platform::VgaModel& vga, CursorView cursor,
               std::string* out);

  // Appends the sequences that put the terminal's own modes back, with the cursor at `cursor`.
  static void AppendRestore(CursorView cursor, std::string* out);

 private:
  // Which colours show differently from what the terminal was last told.
  void UpdatePalette(const platform::VgaModel& vga, bool changed[16], std::string* out);
  void PresentCells(const CellBuffer& cells, const platform::VgaModel& vga,
                    const bool color_changed[16], std::string* out);
  void AppendAttribute(uint8_t attr, const platform::VgaModel& vga, std::string* out);
  bool DrawsDirectColors() const {
    return mode_ == ColorMode::kTrueColor || mode_ == ColorMode::kColor256;
  }

  ColorMode mode_;
  bool screen_known_ = false;
  CellBuffer shown_;
  bool shown_blinking_ = true;
  bool palette_known_[16] = {};
  platform::Rgb6 palette_shown_[16] = {};
  StartColors start_colors_;  // by ANSI slot
  int nearest256_[16] = {};  // each colour's place in the 256-colour table, found once
  // Where the terminal's cursor is, -1 when unknown.
  int cursor_row_ = -1, cursor_column_ = -1;
  // The SGR parameters last sent for the foreground, the background and blinking; empty
  // when unknown.
  std::string sgr_foreground_, sgr_background_, sgr_blink_;
  int cursor_visible_ = -1;
};

// The index of the 256-colour table (its cube and grey ramp, 16..255) nearest to `color`.
int Nearest256(platform::Rgb6 color);

}  // namespace term
