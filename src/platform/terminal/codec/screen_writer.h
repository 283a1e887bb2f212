// Turns the 80×25 cell buffer and the VGA palette into the bytes that bring a terminal up to
// date: only what changed since the last time, each run of cells in the shortest form the
// terminal understands.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/model/vga_model.h"
#include "platform/platform.h"
#include "platform/terminal/codec/sequences.h"
#include "platform/terminal/codec/start_colors.h"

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
  // The same in the nearest of the 16 colours of a freshly set VGA, for a terminal that
  // shows no more (GNU screen under TERM=screen).
  kColor16,
};

// The short forms a terminal's description promises, each in its ECMA-48 spelling.
struct ShortForms {
  bool erases_in_background = false;  // bce: erased cells take the current background
  bool erase_characters = false;      // ech: CSI n X blanks n cells, the cursor stays
  bool repeat = false;                // rep: CSI n b repeats the last character n times
  bool erase_to_line_end = false;     // el: CSI K
  bool column_address = false;        // hpa: CSI n G moves to column n of the row
  bool row_address = false;           // vpa: CSI n d moves to row n in the column
};

class ScreenWriter {
 public:
  explicit ScreenWriter(ColorMode mode = ColorMode::kOsc4Palette) : mode_(mode) {}
  void SetMode(ColorMode mode) { mode_ = mode; }
  ColorMode mode() const { return mode_; }
  void SetShortForms(const ShortForms& forms) { forms_ = forms; }
  // How palette changes reach the terminal that shows them (kOsc4Palette).
  void SetPassthrough(Passthrough route) { passthrough_ = route; }
  // The terminal takes the palette's changes as one OSC 4 of several slots.
  void SetOsc4Pairs(bool pairs) { osc4_pairs_ = pairs; }

  // The terminal's screen is unknown, `rows` × `columns` large now: the next Present clears
  // it and draws every cell; in a terminal of 24 rows, all but the last row, which holds only
  // the bottom border of a frame on every screen of the program. Where the picture is the whole
  // terminal, erasing paints in the picture's colours; elsewhere only in the terminal's own, which
  // is also what lies around the picture. Whether the cursor shows is unknown too: the modes taken
  // up again after a stop hide it, and the next Present says again what it is.
  void Invalidate(int rows = platform::kScreenRows, int columns = platform::kScreenColumns) {
    screen_known_ = false;
    cursor_visible_ = -1;
    terminal_rows_ = rows;
    shown_rows_ = rows < platform::kScreenRows ? platform::kScreenRows - 1 : platform::kScreenRows;
    terminal_columns_ = columns;
  }
  // Until the terminal's own colours are known, nothing of the palette is sent: cells name
  // its slots (kOsc4Palette), which show the terminal's colours as they are.
  void HoldPalette(bool held) { palette_held_ = held; }
  bool palette_held() const { return palette_held_; }
  // The terminal's palette is unknown: the next Present sends every colour.
  void ForgetPalette() {
    for (bool& known : palette_known_) known = false;
    for (bool& known : default_known_) known = false;
  }
  // Takes the colour the terminal shows now for VGA colour 0..15 (read at start-up): as a DAC
  // colour, or as the terminal reported it, which is sent again whenever the colour comes back.
  void AssumePalette(int vga_color, platform::Rgb6 color);
  void AssumePalette(int vga_color, platform::Rgb8 reported);
  // A colour whose start the terminal did not report (tmux without passthrough, for the slots
  // not set in its pane), taken to be `assumed` while the program runs.
  void AssumeUnreported(int vga_color, platform::Rgb6 assumed);
  // Appends OSC 104 for each such colour that `vga` shows as assumed: on the way out, what the
  // user did not change is left as the terminal had it.
  void AppendUnchangedResets(const platform::VgaModel& vga, std::string* out) const;
  // kConsoleIoctl: the console's colour map that shows `vga`'s colours, into `map`, where it
  // differs from the map the console holds (AssumeConsoleMap); false where it does not. The
  // caller sets it with the console's own call.
  bool ConsoleMapToSet(const platform::VgaModel& vga, uint8_t map[kConsoleMapBytes]) const;
  // The console's colour map as the console holds it now: read at start or after a stop, or
  // just set.
  void AssumeConsoleMap(const uint8_t map[kConsoleMapBytes]);

  // The terminal's own text, background and cursor colours (OSC 10, 11, 12), 0..2 in that
  // order, set only in kOsc4Palette mode. Assume: what it shows now (reported at start), sent
  // again as reported whenever the colour comes back. Want: what it is to show from the next
  // Present on; a colour never wanted is never sent.
  void AssumeDefaultColor(int which, platform::Rgb8 reported);
  void WantDefaultColor(int which, platform::Rgb6 color);
  // Wanted from the start (a theme's), and sent in these eight bits whenever it comes back.
  void StartDefaultColor(int which, platform::Rgb8 color);
  // Cells drawn in the terminal's own colours instead of their attribute's (SGR 39 and 49),
  // where `own` is true: a full block shows its text colour, a blank its background. Null: none.
  using OwnColorCells = bool[platform::kScreenRows][platform::kScreenColumns];
  void SetOwnColorCells(const OwnColorCells* own) { own_ = own; }

  // Appends to `out` what brings the terminal to `cells`, `vga`'s colours and `cursor`.
  void Present(const CellBuffer& cells, const platform::VgaModel& vga, CursorView cursor,
               std::string* out);
  // Appends the terminal's own clear, in its own colours, and the palette changes not yet
  // sent: how a screen cleared to black is shown when the program ends. The cursor is left
  // where it was, for the way out places it.
  void AppendClearInOwnColors(const platform::VgaModel& vga, std::string* out);
  // Appends OSC 4 (or the console's escape) for the colours of `vga` not yet sent, and nothing
  // of the picture: how the program ends on an alternate screen that its leaving takes away.
  void AppendPaletteChanges(const platform::VgaModel& vga, std::string* out);

  // What a cell shows: cells that look the same are not sent again. A colour is a number of
  // the terminal's (an ANSI slot, a 256-colour index or 1000000h + 24-bit RGB), or one of:
  static constexpr int kAnyColor = -1;      // not seen: the foreground of a blank
  static constexpr int kDefaultColor = -2;  // the terminal's own, after SGR 0
  struct Look {
    uint32_t glyph;  // Unicode; U+0020 for every blank
    int foreground, background;
    int blink;  // 0 or 1; kAnyColor where it cannot be seen
    bool operator==(const Look& other) const {
      return glyph == other.glyph && foreground == other.foreground &&
             background == other.background && blink == other.blink;
    }
    bool operator!=(const Look& other) const { return !(*this == other); }
  };

 private:
  // The attributes the terminal draws new characters in.
  struct Rendition {
    int foreground, background, blink;
  };
  struct Position {
    int row = -1, column = -1;  // -1: unknown
  };

  void ComputeLooks(const CellBuffer& cells, const platform::VgaModel& vga);
  int TerminalColor(int vga_color) const;
  bool Console() const {
    return mode_ == ColorMode::kConsoleEscape || mode_ == ColorMode::kConsoleIoctl;
  }

  bool PictureIsWholeTerminal() const {
    return terminal_rows_ == shown_rows_ && terminal_columns_ == platform::kScreenColumns;
  }
  // Clears the terminal for a new picture: where it can, in the commonest background of the
  // picture's blanks, which then need not be sent.
  void AppendClear(std::string* out);
  // Erases the whole terminal in `background` (kDefaultColor: its own), attributes reset.
  void AppendErase(int background, std::string* out);
  // The attributes, the cursor and one row of the terminal, kept while another way of
  // sending the row is tried.
  struct RowState {
    Rendition rendition;
    Position cursor;
    Look shown[platform::kScreenColumns];
  };
  RowState SaveRow(int row) const;
  void RestoreRow(int row, const RowState& state);
  // Sends the row's changes in the shorter of two orders.
  void PresentRow(int row, std::string* out);
  // Sends the changes of columns [first, end) of `row`, left to right.
  void AppendChanges(int row, int first, int end, std::string* out);
  // The bytes of the motion from the cursor to the next row's first change.
  size_t MotionToNextRow(int row) const;
  bool Changed(int row, int column) const;
  // The first changed cell at or after (row, column) in screen order; false when none is.
  bool NextChange(int row, int column, Position* found) const;
  // Whether erasing cells draws them as `look`.
  bool Erasable(const Look& look) const;
  // Sends the run of cells that look like (row, first), in its shortest form; returns the
  // column after the cells it sent.
  int AppendRun(int row, int first, std::string* out);
  // Whether the cursor is known to be in column `end` after a REP that ends before it.
  bool RepeatLeavesCursorKnown(int end) const;

  // The bytes of each form; the Append functions also keep the terminal's state.
  std::string SgrFor(const Look& look, const Rendition& from) const;
  std::string MotionTo(Position from, Position to) const;
  void AppendSgr(const Look& look, std::string* out);
  void AppendMotion(Position to, std::string* out);
  void AppendPlain(int row, int first, int end, std::string* out);
  // What re-sending cells [first, end) of `row` as they are would take, and the attributes
  // it would leave.
  size_t PlainCost(int row, int first, int end, Rendition* after) const;

  ColorMode mode_;
  ShortForms forms_;
  Passthrough passthrough_ = Passthrough::kNone;
  bool osc4_pairs_ = false;
  bool palette_held_ = false;
  int terminal_rows_ = platform::kScreenRows, terminal_columns_ = platform::kScreenColumns;
  int shown_rows_ = platform::kScreenRows;  // of the picture
  bool screen_known_ = false;
  Look wanted_[platform::kScreenRows][platform::kScreenColumns];
  Look shown_[platform::kScreenRows][platform::kScreenColumns];
  const OwnColorCells* own_ = nullptr;
  bool default_known_[3] = {}, default_wanted_[3] = {}, default_reported_[3] = {};
  bool default_started_[3] = {};
  platform::Rgb6 default_shown_[3] = {}, default_wish_[3] = {};
  platform::Rgb8 default_start_[3] = {};  // as reported or started with
  bool palette_known_[16] = {};
  platform::Rgb6 palette_shown_[16] = {};
  bool unreported_[16] = {};  // AssumeUnreported's colours, and what they were taken to be
  platform::Rgb6 unreported_start_[16] = {};
  StartColors start_colors_;     // by ANSI slot
  uint8_t console_map_[kConsoleMapBytes] = {};  // kConsoleIoctl: what the console holds
  int terminal_color_[16] = {};  // each VGA colour as a terminal colour, for this Present
  Rendition rendition_ = {kDefaultColor, kDefaultColor, 0};
  Position cursor_;
  int cursor_visible_ = -1;
};

// The index of the 256-colour table (its cube and grey ramp, 16..255) nearest to `color`.
int Nearest256(platform::Rgb6 color);

}  // namespace term
