#include "platform/terminal/codec/screen_writer.h"

#include <string.h>

#include <map>
#include <utility>
#include <vector>

#include "platform/terminal/codec/cp437.h"
#include "platform/terminal/codec/sequences.h"

namespace term {

namespace {

constexpr uint32_t kBlank = U' ';
constexpr uint32_t kFullBlock = U'\u2588';
constexpr int kRgbColor = 0x1000000;  // marks a 24-bit colour among the terminal's numbers

int Distance(platform::Rgb6 a, platform::Rgb6 b) {
  return (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
         (a.blue - b.blue) * (a.blue - b.blue);
}

// The VGA colour 0..15, as mode 3 sets them, nearest to `color`.
int Nearest16(platform::Rgb6 color) {
  platform::VgaModel vga;
  vga.Reset();
  int best = 0;
  for (int index = 1; index < 16; ++index) {
    if (Distance(vga.ShownColor(index), color) < Distance(vga.ShownColor(best), color)) {
      best = index;
    }
  }
  return best;
}

// CSI with one parameter, which is left out where it is the default 1.
std::string Csi(int parameter, char final) {
  std::string sequence = kCsi;
  if (parameter != 1) AppendDecimal(parameter, &sequence);
  sequence += final;
  return sequence;
}

void AppendGlyph(uint32_t glyph, std::string* out) {
  char utf8[4];
  out->append(utf8, EncodeUtf8(glyph, utf8));
}

}  // namespace

void ScreenWriter::AssumePalette(int vga_color, platform::Rgb6 color) {
  palette_known_[vga_color] = true;
  palette_shown_[vga_color] = color;
}

void ScreenWriter::AssumeUnreported(int vga_color, platform::Rgb6 assumed) {
  unreported_[vga_color] = true;
  unreported_start_[vga_color] = assumed;
}

void ScreenWriter::AppendUnchangedResets(const platform::VgaModel& vga, std::string* out) const {
  if (mode_ != ColorMode::kOsc4Palette) return;
  std::string resets;
  for (int color = 0; color < 16; ++color) {
    if (unreported_[color] && vga.ShownColor(color) == unreported_start_[color]) {
      AppendOsc104Reset(platform::AnsiSlot(color), &resets);
    }
  }
  if (!resets.empty()) AppendPassedThrough(passthrough_, resets, out);
}

void ScreenWriter::AssumeDefaultColor(int which, platform::Rgb8 reported) {
  default_known_[which] = true;
  default_shown_[which] = platform::ToRgb6(reported);
  // A colour started with (a theme's) keeps its own eight bits.
  if (default_started_[which]) return;
  default_reported_[which] = true;
  default_start_[which] = reported;
}

void ScreenWriter::WantDefaultColor(int which, platform::Rgb6 color) {
  default_wanted_[which] = true;
  default_wish_[which] = color;
}

void ScreenWriter::StartDefaultColor(int which, platform::Rgb8 color) {
  default_reported_[which] = default_started_[which] = true;
  default_start_[which] = color;
  WantDefaultColor(which, platform::ToRgb6(color));
}

void ScreenWriter::AssumePalette(int vga_color, platform::Rgb8 reported) {
  AssumePalette(vga_color, platform::ToRgb6(reported));
  start_colors_.Take(platform::AnsiSlot(vga_color), reported);
}

bool ScreenWriter::ConsoleMapToSet(const platform::VgaModel& vga,
                                   uint8_t map[kConsoleMapBytes]) const {
  platform::Rgb6 shown[16];
  for (int color = 0; color < 16; ++color) shown[color] = vga.ShownColor(color);
  MakeConsoleMap(shown, start_colors_, map);
  return memcmp(map, console_map_, kConsoleMapBytes) != 0;
}

void ScreenWriter::AssumeConsoleMap(const uint8_t map[kConsoleMapBytes]) {
  memcpy(console_map_, map, kConsoleMapBytes);
}

void ScreenWriter::Present(const CellBuffer& cells, const platform::VgaModel& vga,
                           CursorView cursor, std::string* out) {
  AppendPaletteChanges(vga, out);
  ComputeLooks(cells, vga);
  if (!screen_known_) AppendClear(out);
  for (int row = 0; row < shown_rows_; ++row) PresentRow(row, out);
  screen_known_ = true;
  if (cursor.visible) AppendMotion(Position{cursor.row, cursor.column}, out);
  if (cursor_visible_ != static_cast<int>(cursor.visible)) {
    *out += cursor.visible ? kShowCursor : kHideCursor;
    cursor_visible_ = cursor.visible;
  }
}

void ScreenWriter::AppendClearInOwnColors(const platform::VgaModel& vga, std::string* out) {
  AppendPaletteChanges(vga, out);
  AppendErase(kDefaultColor, out);
  cursor_ = Position();
}

void ScreenWriter::AppendClear(std::string* out) {
  int background = kDefaultColor;
  if (PictureIsWholeTerminal()) {
    std::map<int, int> blanks;  // the blanks that an erase draws, by background
    for (int row = 0; row < shown_rows_; ++row) {
      for (const Look& look : wanted_[row]) {
        if (Erasable(look)) ++blanks[look.background];
      }
    }
    int most = 0;
    for (const auto& [color, count] : blanks) {
      if (count > most) {
        background = color;
        most = count;
      }
    }
  }
  AppendErase(background, out);
  cursor_ = Position();
}

void ScreenWriter::AppendErase(int background, std::string* out) {
  Look erased{kBlank, kAnyColor, background, Console() ? 0 : kAnyColor};
  Rendition reset{kDefaultColor, kDefaultColor, 0};
  // SGR 0 first, so that nothing the terminal was left in carries over.
  std::string colors = SgrFor(erased, reset);
  if (colors.empty()) {
    *out += kResetAttributes;
  } else {
    term::AppendSgr("0;" + colors.substr(2, colors.size() - 3), out);
  }
  *out += kEraseScreen;
  rendition_ = reset;
  rendition_.background = background;
  for (auto& row : shown_) {
    for (Look& look : row) look = erased;
  }
  screen_known_ = true;
}

void ScreenWriter::AppendPaletteChanges(const platform::VgaModel& vga, std::string* out) {
  int slots[16];
  platform::Rgb8 colors[16];
  int changed = 0;
  for (int color = 0; color < 16 && !palette_held_; ++color) {
    platform::Rgb6 shown = vga.ShownColor(color);
    if (palette_known_[color] && palette_shown_[color] == shown) continue;
    palette_known_[color] = true;
    palette_shown_[color] = shown;
    int slot = platform::AnsiSlot(color);
    if (mode_ == ColorMode::kOsc4Palette) {
      slots[changed] = slot;
      colors[changed++] = start_colors_.ToSend(slot, shown);
    } else if (mode_ == ColorMode::kConsoleEscape) {
      AppendConsoleColor(slot, platform::ToRgb8(shown), out);
    }
  }
  std::string sets;
  if (osc4_pairs_ && changed > 0) {
    AppendOsc4Colors(slots, colors, changed, &sets);
  } else {
    for (int set = 0; set < changed; ++set) AppendOsc4Color(slots[set], colors[set], &sets);
  }
  const DefaultColor kDefaults[3] = {DefaultColor::kForeground, DefaultColor::kBackground,
                                     DefaultColor::kCursor};
  for (int which = 0; which < 3 && mode_ == ColorMode::kOsc4Palette && !palette_held_; ++which) {
    const platform::Rgb6 wish = default_wish_[which];
    if (!default_wanted_[which] || (default_known_[which] && default_shown_[which] == wish)) {
      continue;
    }
    default_known_[which] = true;
    default_shown_[which] = wish;
    // A component still as it started keeps the eight bits it started with.
    platform::Rgb8 eight = platform::ToRgb8(wish);
    if (default_reported_[which]) {
      const platform::Rgb8& start = default_start_[which];
      const platform::Rgb6 start6 = platform::ToRgb6(start);
      if (start6.red == wish.red) eight.red = start.red;
      if (start6.green == wish.green) eight.green = start.green;
      if (start6.blue == wish.blue) eight.blue = start.blue;
    }
    AppendDefaultColor(kDefaults[which], eight, &sets);
  }
  if (!sets.empty()) {
    // xterm redraws the cells of a changed slot only once a byte after the set arrives: a
    // sequence that changes nothing goes with the sets, through the multiplexer where they do.
    // Not a DEL, which urxvt draws as a character and moves its cursor on, nor a NUL, which cuts
    // GNU screen's string: G0 designated as ASCII, as it is.
    sets += kSelectAscii;
    AppendPassedThrough(passthrough_, sets, out);
  }
  for (int color = 0; color < 16; ++color) terminal_color_[color] = TerminalColor(color);
}

int ScreenWriter::TerminalColor(int vga_color) const {
  platform::Rgb6 color = palette_shown_[vga_color];
  switch (mode_) {
    case ColorMode::kTrueColor: {
      // A colour as it was at start in the terminal's own eight bits.
      platform::Rgb8 sent = start_colors_.ToSend(platform::AnsiSlot(vga_color), color);
      return kRgbColor | sent.red << 16 | sent.green << 8 | sent.blue;
    }
    case ColorMode::kColor256:
      return Nearest256(color);
    case ColorMode::kColor16:
      return Nearest16(color);
    default:
      return vga_color;  // a slot, named by its VGA colour until it is formatted
  }
}

void ScreenWriter::ComputeLooks(const CellBuffer& cells, const platform::VgaModel& vga) {
  bool console = Console();
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      platform::Cell cell = cells[row][column];
      uint8_t attr = platform::CellAttribute(cell);
      bool bit7 = (attr & 0x80) != 0;
      int foreground = attr & 0x0F;
      // Bit 7 is a bright background or blinking; the console has no bright backgrounds of
      // its own and shows its blink bit as one.
      int background = (attr >> 4) & (vga.blinking || console ? 7 : 15);
      int blink = bit7 && (vga.blinking || console) ? 1 : 0;
      uint32_t glyph = Cp437ToUnicode(platform::CellCharacter(cell));
      // A full block is its colour over the whole cell. Drawn as a glyph, it leaves thin
      // seams where a font's block is shorter than the cell; as a blank in that colour it
      // has none, and it joins the blanks' short forms. The console's font has no seams,
      // and its backgrounds are only the eight dark colours.
      if (glyph == kFullBlock && !console && blink == 0) {
        glyph = kBlank;
        background = foreground;
      }
      // Nor does a full block need a bright background there, which a VGA that blinks would
      // show as a blinking block.
      if (glyph == kFullBlock && console && !vga.blinking) blink = 0;
      Look& look = wanted_[row][column];
      if (own_ != nullptr && (*own_)[row][column]) {
        // A block stays a glyph: no cell colour of a terminal's own text colour is there.
        look.glyph = Cp437ToUnicode(platform::CellCharacter(cell));
        look.foreground = look.glyph == kBlank ? kAnyColor : kDefaultColor;
        look.background = kDefaultColor;
        look.blink = look.glyph == kBlank && !console ? kAnyColor : 0;
        continue;
      }
      look.glyph = glyph;
      look.foreground = glyph == kBlank ? kAnyColor : terminal_color_[foreground];
      look.background = terminal_color_[background];
      look.blink = glyph == kBlank && !console ? kAnyColor : blink;
    }
  }
}

bool ScreenWriter::Changed(int row, int column) const {
  return !screen_known_ || wanted_[row][column] != shown_[row][column];
}

bool ScreenWriter::NextChange(int row, int column, Position* found) const {
  for (; row < shown_rows_; ++row, column = 0) {
    for (; column < platform::kScreenColumns; ++column) {
      if (Changed(row, column)) {
        *found = Position{row, column};
        return true;
      }
    }
  }
  return false;
}

bool ScreenWriter::Erasable(const Look& look) const {
  if (look.glyph != kBlank || !forms_.erases_in_background) return false;
  // The console erases in its blink bit too, which is its bright background: only the dark
  // ones are erased with.
  return !Console() || look.blink == 0;
}

void ScreenWriter::PresentRow(int row, std::string* out) {
  // Clusters of changes, each at least kClusterGap cells from the next.
  constexpr int kClusterGap = 4;
  std::vector<std::pair<int, int>> clusters;  // first and end column
  for (int column = 0; column < platform::kScreenColumns; ++column) {
    if (!Changed(row, column)) continue;
    if (clusters.empty() || column - clusters.back().second >= kClusterGap) {
      clusters.push_back({column, column + 1});
    } else {
      clusters.back().second = column + 1;
    }
  }
  if (clusters.empty()) return;
  RowState before = SaveRow(row);
  std::string forward;
  AppendChanges(row, 0, platform::kScreenColumns, &forward);
  if (clusters.size() == 1) {
    *out += forward;
    return;
  }
  // The clusters from the right may cost less: the attributes the rows above left may suit
  // the row's right end better than its left.
  size_t forward_cost = forward.size() + MotionToNextRow(row);
  RowState after_forward = SaveRow(row);
  RestoreRow(row, before);
  std::string backward;
  for (auto cluster = clusters.rbegin(); cluster != clusters.rend(); ++cluster) {
    AppendChanges(row, cluster->first, cluster->second, &backward);
  }
  if (backward.size() + MotionToNextRow(row) < forward_cost) {
    *out += backward;
  } else {
    RestoreRow(row, after_forward);
    *out += forward;
  }
}

ScreenWriter::RowState ScreenWriter::SaveRow(int row) const {
  RowState state;
  state.rendition = rendition_;
  state.cursor = cursor_;
  memcpy(state.shown, shown_[row], sizeof state.shown);
  return state;
}

void ScreenWriter::RestoreRow(int row, const RowState& state) {
  rendition_ = state.rendition;
  cursor_ = state.cursor;
  memcpy(shown_[row], state.shown, sizeof state.shown);
}

size_t ScreenWriter::MotionToNextRow(int row) const {
  Position next;
  return row + 1 < shown_rows_ && NextChange(row + 1, 0, &next) ? MotionTo(cursor_, next).size()
                                                                : 0;
}

void ScreenWriter::AppendChanges(int row, int first, int end, std::string* out) {
  Position next;
  for (int column = first;
       NextChange(row, column, &next) && next.row == row && next.column < end;) {
    // Cells that are already right may still be cheaper to send again than a cursor motion
    // over them.
    const Look& next_look = wanted_[row][next.column];
    Rendition after_fill;
    if (cursor_.row == row && cursor_.column >= 0 && cursor_.column < next.column &&
        PlainCost(row, cursor_.column, next.column, &after_fill) +
                SgrFor(next_look, after_fill).size() <=
            MotionTo(cursor_, next).size() + SgrFor(next_look, rendition_).size()) {
      AppendPlain(row, cursor_.column, next.column, out);
    } else {
      AppendMotion(next, out);
    }
    column = AppendRun(row, next.column, out);
  }
}

int ScreenWriter::AppendRun(int row, int first, std::string* out) {
  const Look look = wanted_[row][first];
  // The run of cells that look alike, and its part up to the last cell that changed.
  int end = first + 1;
  int changed_end = end;
  while (end < platform::kScreenColumns && wanted_[row][end] == look) {
    if (Changed(row, end)) changed_end = end + 1;
    ++end;
  }

  // Each form for each extent, with the motion to the next change that it leaves.
  enum class Form { kPlain, kRepeat, kErase, kEraseToLineEnd };
  Form best_form = Form::kPlain;
  int best_end = changed_end;
  size_t best_cost = static_cast<size_t>(-1);
  size_t sgr_bytes = SgrFor(look, rendition_).size();
  char utf8[4];
  size_t glyph_bytes = EncodeUtf8(look.glyph, utf8);
  bool erasable = Erasable(look);
  for (int extent : {changed_end, end}) {
    int count = extent - first;
    Position after{row, extent < platform::kScreenColumns ? extent : -1};
    Position after_repeat{row, RepeatLeavesCursorKnown(extent) ? extent : -1};
    Position stays{row, first};
    Position following;
    bool more = NextChange(row, extent, &following);
    auto consider = [&](Form form, size_t bytes, Position cursor) {
      size_t cost = sgr_bytes + bytes + (more ? MotionTo(cursor, following).size() : 0);
      if (cost >= best_cost) return;
      best_form = form;
      best_end = extent;
      best_cost = cost;
    };
    consider(Form::kPlain, count * glyph_bytes, after);
    if (forms_.repeat && count > 1) {
      consider(Form::kRepeat, glyph_bytes + Csi(count - 1, 'b').size(), after_repeat);
    }
    if (erasable && forms_.erase_characters) {
      consider(Form::kErase, Csi(count, 'X').size(), stays);
    }
    if (erasable && forms_.erase_to_line_end && extent == platform::kScreenColumns &&
        terminal_columns_ == platform::kScreenColumns) {
      consider(Form::kEraseToLineEnd, 3, stays);
    }
  }

  int count = best_end - first;
  AppendSgr(look, out);
  switch (best_form) {
    case Form::kPlain:
      for (int i = 0; i < count; ++i) out->append(utf8, glyph_bytes);
      break;
    case Form::kRepeat:
      out->append(utf8, glyph_bytes);
      *out += Csi(count - 1, 'b');  // REP
      break;
    case Form::kErase:
      *out += Csi(count, 'X');  // ECH
      break;
    case Form::kEraseToLineEnd:
      *out += kEraseToLineEnd;
      break;
  }
  for (int i = first; i < best_end; ++i) shown_[row][i] = look;
  // Erasing leaves the cursor where it was. After a character in the last column the cursor
  // stays there (autowrap off) or waits there to wrap at the next character (xenl), and
  // terminals differ in where a relative motion takes it from: its column is left unknown,
  // so that the next motion sets it.
  if (best_form == Form::kPlain) {
    cursor_.column = best_end < platform::kScreenColumns ? best_end : -1;
  } else if (best_form == Form::kRepeat) {
    cursor_.column = RepeatLeavesCursorKnown(best_end) ? best_end : -1;
  }
  return best_end;
}

bool ScreenWriter::RepeatLeavesCursorKnown(int end) const {
  // libvterm (0.1) has its cursor wait to wrap after a REP that ends beside the last column
  // too, and sends the next character to the next row: a motion has to come first.
  return end < platform::kScreenColumns && end != terminal_columns_ - 1;
}

size_t ScreenWriter::PlainCost(int row, int first, int end, Rendition* after) const {
  Rendition& rendition = *after;
  rendition = rendition_;
  size_t cost = 0;
  for (int column = first; column < end; ++column) {
    const Look& look = wanted_[row][column];
    std::string sgr = SgrFor(look, rendition);
    cost += sgr.size();
    if (look.foreground != kAnyColor) rendition.foreground = look.foreground;
    rendition.background = look.background;
    if (look.blink != kAnyColor) rendition.blink = look.blink;
    char utf8[4];
    cost += EncodeUtf8(look.glyph, utf8);
  }
  return cost;
}

void ScreenWriter::AppendPlain(int row, int first, int end, std::string* out) {
  for (int column = first; column < end; ++column) {
    const Look& look = wanted_[row][column];
    AppendSgr(look, out);
    AppendGlyph(look.glyph, out);
    shown_[row][column] = look;
  }
  cursor_.column = end < platform::kScreenColumns ? end : -1;
}

std::string ScreenWriter::SgrFor(const Look& look, const Rendition& from) const {
  std::string parameters;
  auto add = [&](bool foreground, int color) {
    if (!parameters.empty()) parameters += ';';
    if (color == kDefaultColor) {
      parameters += foreground ? "39" : "49";
    } else if (mode_ == ColorMode::kTrueColor) {
      parameters += foreground ? "38;2;" : "48;2;";
      AppendDecimal(color >> 16 & 0xFF, &parameters);
      parameters += ';';
      AppendDecimal(color >> 8 & 0xFF, &parameters);
      parameters += ';';
      AppendDecimal(color & 0xFF, &parameters);
    } else if (mode_ == ColorMode::kColor256) {
      parameters += foreground ? "38;5;" : "48;5;";
      AppendDecimal(color, &parameters);
    } else if (foreground && Console()) {
      // The console turns 90..97 into bold + 30..37 and keeps the bold for every later
      // colour: there the intensity goes with each colour instead, on (1) or off (22).
      parameters += color > 7 ? "1;" : "22;";
      AppendDecimal(30 + platform::AnsiSlot(color & 7), &parameters);
    } else {
      AppendDecimal(foreground ? SgrForeground(color) : SgrBackground(color), &parameters);
    }
  };
  if (look.foreground != kAnyColor && look.foreground != from.foreground) {
    add(true, look.foreground);
  }
  if (look.background != from.background) add(false, look.background);
  if (look.blink != kAnyColor && look.blink != from.blink) {
    if (!parameters.empty()) parameters += ';';
    parameters += look.blink ? "5" : "25";
  }
  std::string sgr;
  if (!parameters.empty()) term::AppendSgr(parameters, &sgr);
  return sgr;
}

void ScreenWriter::AppendSgr(const Look& look, std::string* out) {
  *out += SgrFor(look, rendition_);
  if (look.foreground != kAnyColor) rendition_.foreground = look.foreground;
  rendition_.background = look.background;
  if (look.blink != kAnyColor) rendition_.blink = look.blink;
}

std::string ScreenWriter::MotionTo(Position from, Position to) const {
  std::string best;
  AppendCursorPosition(to.row, to.column, &best);
  if (from.row < 0) return best;
  if (from.row == to.row && from.column == to.column) return "";

  // A row by line feeds, reverse index or CUD/CUU, a column by CR, backspaces, CUF/CUB or
  // CHA, where together they are shorter than a full position. Raw mode sends a line feed
  // as it is, and none goes below the picture's last row, so none of them scrolls.
  std::string vertical;
  int down = to.row - from.row;
  auto shorter = [](const std::string& a, const std::string& b) {
    return b.size() < a.size() ? b : a;
  };
  if (down > 0) vertical = shorter(std::string(down, '\n'), Csi(down, 'B'));
  if (down == -1) vertical = kReverseIndex;
  if (down < -1) vertical = Csi(-down, 'A');
  if (down != 0 && forms_.row_address) vertical = shorter(vertical, Csi(to.row + 1, 'd'));  // VPA

  std::string horizontal = to.column == 0 ? "\r" : "\r" + Csi(to.column, 'C');
  if (forms_.column_address) horizontal = shorter(Csi(to.column + 1, 'G'), horizontal);  // CHA
  auto consider = [&](const std::string& candidate) {
    if (candidate.size() < horizontal.size()) horizontal = candidate;
  };
  if (from.column >= 0) {
    int right = to.column - from.column;
    if (right == 0) consider("");
    if (right > 0) consider(Csi(right, 'C'));
    if (right < 0) consider(shorter(std::string(-right, '\b'), Csi(-right, 'D')));
  }
  std::string relative = vertical + horizontal;
  return relative.size() < best.size() ? relative : best;
}

void ScreenWriter::AppendMotion(Position to, std::string* out) {
  *out += MotionTo(cursor_, to);
  cursor_ = to;
}

int Nearest256(platform::Rgb6 color) {
  // The cube's six levels and the grey ramp's 24 steps, in 8-bit values.
  static const int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
  int target[3] = {platform::Scale6To8(color.red), platform::Scale6To8(color.green),
                   platform::Scale6To8(color.blue)};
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

}  // namespace term
