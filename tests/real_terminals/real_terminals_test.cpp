// paledit in real terminals on a private X display, driven by real key presses and judged by
// the pixels of the screen, as a person at that terminal would see it.
//
// Two tables: kTerminals (how each terminal is started and which checks it passes) and kChecks
// (what is pressed and what must then show). Each terminal runs the checks it names, in the
// order of kChecks, in one paledit session: a check starts where the one before it left off,
// and judges what its keys change against the screen as they were pressed.
//
// To add a check: give it a bit in `CheckId`, put it in kChecks where its starting state is
// (steps of keys, each with what must show once they have arrived; an expectation sees the
// screen now and as it was at start), and add its bit to the terminals that pass it. A check
// that needs something else around paledit (a shell that prints before and after it) changes
// the terminal's command, where {paledit} is the program and {folder} a folder of the test's
// own. To add a terminal: a row in kTerminals, with the programs it needs and their packages
// (which scripts/packages/test.txt installs).
//
// Every wait is for an effect, bounded; a check that fails saves the screen as
// real_terminal_<terminal>_<check>.ppm in the build folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "real_terminals/screen_grid.h"
#include "real_terminals/x_client.h"
#include "x11/virtual_display.h"
#include "x11/x_program.h"

namespace {

// Bounds, not timings: a terminal that shows the effect at all shows it well inside these.
constexpr auto kStartBound = std::chrono::seconds(30);
constexpr auto kEffectBound = std::chrono::seconds(8);
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// ---- Where the 80×25 picture lies on the screen -------------------------------------------

using screen_grid::BarColumn;
using screen_grid::Describe;
using screen_grid::FrameInPlace;
using screen_grid::GreyInSixBits;
using screen_grid::Grid;
using screen_grid::kBarRow;
using screen_grid::kBarRows;
using screen_grid::kRedSliderRow;
using screen_grid::kSampleColumn;
using screen_grid::kSampleFirstRow;
using screen_grid::kSampleRows;
using screen_grid::kShellColumn;
using screen_grid::kShellRow;
using screen_grid::LocateGrid;
using screen_grid::Look;
using screen_grid::AlikeToAGlyphsEdge;
using screen_grid::SavePicture;
using screen_grid::Strongest;

// ---- The checks -----------------------------------------------------------------------------

// The colour whose block the sample shows: the selected one; -1 when no single one matches.
int Selected(const Look& look) {
  int found = -1;
  for (int color = 0; color < 16; ++color) {
    if (look.Block(color) != look.Sample()) continue;
    if (found >= 0) return -1;
    found = color;
  }
  return found;
}

// `before` is the screen as the step's keys were pressed, `start` as the frame first showed.
using Expectation = bool (*)(const Look& now, const Look& before, const Look& start);

// The pointer over a cell of the picture (0-based), the left button pressed there, moved
// there with it held, or let go there.
struct Pointer {
  enum Action { kPress, kMove, kRelease } action;
  int row, column;
};

struct Step {
  std::vector<const char*> keys;  // X key names, modifiers first: "alt+g"
  const char* shows;              // what must show once they have arrived
  Expectation expectation;
  // Whether the program's picture is still on the screen afterwards, where it was at start. A
  // terminal repainting after a palette change first clears its window to its own
  // background: a look then, all one colour, is no picture of the program's and would pass
  // for "every colour grey".
  bool frame_stays = true;
  std::vector<Pointer> pointer = {};  // after the keys
  // The terminal's window resized to this share of its width at start, after the pointer; 0
  // leaves it as it is. Only the width: a terminal keeps its cursor's row on the screen when
  // it grows shorter, and pushes the lines above it out of its other screen too (xterm and
  // st move the shell's line into the scrollback so).
  double window_width_share = 0;
  // SIGCONT to paledit after the rest, as a shell's fg sends it.
  bool continued = false;
};

enum CheckId : unsigned {
  kBarColors = 1u << 0,
  kRecolor = 1u << 1,
  kResetAtOnce = 1u << 2,
  kNextPrevious = 1u << 3,
  kGreys = 1u << 4,
  kNoSeams = 1u << 5,
  kShellBack = 1u << 6,
  kMouse = 1u << 7,
  kQuietAfter = 1u << 8,  // needs kShellBack before it
  kWindowsGiveBack = 1u << 9,
  kResize = 1u << 10,
  kDialogCursor = 1u << 11,
  kSecondKeys = 1u << 12,
  kQuitByLetter = 1u << 13,  // last, as kShellBack; for terminals that keep F10
};
constexpr unsigned kAllChecks = (1u << 11) - 1;

struct Check {
  CheckId id;
  const char* name;
  std::vector<Step> steps;
};

// The frame itself comes before every check: the bar found, in place, in the colours of their
// names (so red and blue are not exchanged), and the sample showing colour 0, the selected one.
bool FrameShown(const Look& now) {
  const Grid& grid = now.grid;
  return grid.left >= 0 && grid.left < 2 * grid.cell_width && grid.top >= 0 &&
         grid.top < 2 * grid.cell_height && Strongest(now.Block(1)) == 2 &&
         Strongest(now.Block(2)) == 1 && Strongest(now.Block(4)) == 0 &&
         now.Sample() == now.Block(0);
}

// Every pixel down the middle of `column`, over `rows` rows from `row` (a pixel in from the
// area's edges), in one colour: where a block glyph is shorter than its cell, dark lines
// would part the rows.
bool WithoutSeams(const Look& look, int row, int rows, int column) {
  const Grid& grid = look.grid;
  int x = static_cast<int>(grid.left + (column + 0.5) * grid.cell_width);
  int top = static_cast<int>(grid.top + row * grid.cell_height) + 1;
  int bottom = static_cast<int>(grid.top + (row + rows) * grid.cell_height) - 1;
  if (!look.picture.Contains(x, top) || !look.picture.Contains(x, bottom)) return false;
  for (int y = top; y < bottom; ++y) {
    if (look.picture.At(x, y) != look.picture.At(x, top)) return false;
  }
  return true;
}

// The thumbs on a slider's row: cells from column 7 to 70 in the white of colour 15. One, where
// the terminal moved its cursor as the program meant it to.
int ThumbsOn(const Look& look, int row) {
  int thumbs = 0;
  for (int column = 7; column <= 70; ++column) thumbs += look.Cell(row, column) == look.Block(15);
  return thumbs;
}

// Whether every pixel of a cell is `color`.
bool CellAllOf(const Look& look, int row, int column, Rgb8 color) {
  const Grid& grid = look.grid;
  int left = static_cast<int>(grid.left + column * grid.cell_width);
  int top = static_cast<int>(grid.top + row * grid.cell_height);
  for (int y = top; y < static_cast<int>(top + grid.cell_height); ++y) {
    for (int x = left; x < static_cast<int>(left + grid.cell_width); ++x) {
      if (!look.picture.Contains(x, y) || look.picture.At(x, y) != color) return false;
    }
  }
  return true;
}

// The sliders show the colour of the sample: one thumb on each, at the column its value puts
// it (70 - value), and nothing after the values' two digits. Where several blocks look alike
// the sample names no colour, and nothing is judged.
bool SlidersShowTheSample(const Look& look) {
  if (Selected(look) < 0) return true;
  Rgb8 sample = look.Sample();
  const int channels[3] = {sample.r, sample.g, sample.b};
  Rgb8 blank = look.Cell(kRedSliderRow + 1, 75);
  for (int component = 0; component < 3; ++component) {
    int row = kRedSliderRow + 2 * component;
    int value = (channels[component] * 63 + 127) / 255;
    if (ThumbsOn(look, row) != 1 || look.Cell(row, 70 - value) != look.Block(15)) return false;
    for (int column = 74; column < 78; ++column) {
      if (!CellAllOf(look, row, column, blank)) return false;
    }
  }
  return true;
}

// Left: the selected colour with more red in bar and sample.
bool MoreRed(const Look& now, const Look& before, const Look&) {
  int color = Selected(before);
  return color >= 0 && now.Block(color).r > before.Block(color).r &&
         now.Sample() == now.Block(color);
}
const Step kMoreRed = {{"Left"}, "more red", MoreRed};

// A window over the main screen: a picture unlike the one before and the one at start.
bool WindowOver(const Look& now, const Look& before, const Look& start) {
  return now.picture.pixels != before.picture.pixels &&
         now.picture.pixels != start.picture.pixels;
}
// Every pixel as at start, what the windows covered given back and nothing of them left: to
// within a glyph's antialiased edge, which a terminal draws a shade apart (up to 26h was seen)
// when it draws the cells beside it in another order. A glyph missing or left over differs by
// its whole colour.
bool AsAtStart(const Look& now, const Look&, const Look& start) {
  return AlikeToAGlyphsEdge(now.picture, start.picture);
}

// The picture as it was before, to within a glyph's antialiased edge as AsAtStart allows: a
// cursor shown or hidden differs by its whole colour.
bool AsBefore(const Look& now, const Look& before, const Look&) {
  return AsAtStart(now, before, before);
}

bool NoColorBar(const Look& now, const Look&, const Look&) {
  Grid grid;
  return !LocateGrid(now.picture, &grid);
}

// Every colour grey, colour 1 no longer as at start.
bool AllGrey(const Look& now, const Look&, const Look& start) {
  for (int color = 0; color < 16; ++color) {
    if (!GreyInSixBits(now.Block(color))) return false;
  }
  return now.Block(1) != start.Block(1);
}
bool ColorsAsAtStart(const Look& now, const Look&, const Look& start) {
  for (int color = 0; color < 16; ++color) {
    if (now.Block(color) != start.Block(color)) return false;
  }
  return true;
}
// The shell printed a line in blue (ANSI 4, colour 1) before the program: back on the
// screen, in the blue as the program left it.
bool ShellLineInEditedBlue(const Look& now, const Look& before, const Look& start) {
  return before.Block(1) != start.Block(1) && now.Block(1) != before.Block(1) &&
         now.Cell(kShellRow, kShellColumn) == before.Block(1);
}

// The main screen where it was, its sliders drawn anew (Alt-L's lightness, chroma and hue)
// and every colour as at start.
bool OtherSliders(const Look& now, const Look& before, const Look& start) {
  return FrameInPlace(now, start.grid) && now.picture.pixels != before.picture.pixels &&
         ColorsAsAtStart(now, before, start);
}
bool Redrawn(const Look& now, const Look& before, const Look&) {
  return now.picture.pixels != before.picture.pixels;
}
// The DOS colours (F7): blue #0000AA, black, white #FFFFFF.
bool DosColors(const Look& now, const Look&, const Look& start) {
  return FrameInPlace(now, start.grid) && now.Block(1) == Rgb8{0, 0, 0xAA} &&
         now.Block(0) == Rgb8{0, 0, 0} && now.Block(15) == Rgb8{0xFF, 0xFF, 0xFF};
}
// The DOS blue raised on black by Alt-A: lighter, and still blue.
bool BlueLighter(const Look& now, const Look&, const Look& start) {
  Rgb8 blue = now.Block(1);
  return FrameInPlace(now, start.grid) && Strongest(blue) == 2 && blue.r + blue.g + blue.b > 0xAA;
}

bool NextSelected(const Look& now, const Look& before, const Look&) {
  return Selected(before) >= 0 && Selected(now) == (Selected(before) + 1) % 16;
}
bool PreviousSelected(const Look& now, const Look& before, const Look&) {
  return Selected(before) >= 0 && Selected(now) == (Selected(before) + 15) % 16;
}

const Check kChecks[] = {
    {kBarColors,
     "bar_colors",
     {{{},
       "sixteen different colours in the bar",
       [](const Look& now, const Look&, const Look&) {
         for (int a = 0; a < 16; ++a) {
           for (int b = a + 1; b < 16; ++b) {
             if (now.Block(a) == now.Block(b)) return false;
           }
         }
         return true;
       }}}},
    {kNoSeams,
     "no_seams",
     {{{},
       "the bar's blocks and the sample each one colour from top to bottom",
       [](const Look& now, const Look&, const Look&) {
         for (int color = 0; color < 16; ++color) {
           if (!WithoutSeams(now, kBarRow, kBarRows, BarColumn(color) + 1)) return false;
         }
         return WithoutSeams(now, kSampleFirstRow, kSampleRows, kSampleColumn);
       }}}},
    // The red slider is row 15, from column 7 (value 63) to 70 (value 0): let go at column 39,
    // the value is 31, in the terminal's palette 7Dh, and the thumb is there.
    // Before anything is edited, so that the screen as at start is the one to come back to.
    {kWindowsGiveBack,
     "windows_give_back",
     {{{"F1"}, "the help's first page over the main screen", WindowOver, false},
      {{"Escape"}, "its second page", WindowOver, false},
      {{"Escape"}, "its third page", WindowOver, false},
      {{"Escape"}, "its fourth page", WindowOver, false},
      {{"Escape"}, "the main screen back to the pixel", AsAtStart},
      {{"alt+j"}, "the window adjusting colours 1-15", WindowOver, false},
      {{"Escape"}, "the main screen back to the pixel", AsAtStart},
      {{"F9"}, "the ASCII chart", WindowOver, false},
      {{"Escape"}, "the main screen back to the pixel", AsAtStart},
      {{"alt+c"}, "the colour chart", WindowOver, false},
      {{"Escape"}, "the main screen back to the pixel", AsAtStart},
      {{"F8"}, "the list of grey palettes", WindowOver, false},
      {{"Escape"}, "the main screen back to the pixel", AsAtStart},
      {{"alt+k"}, "the contrast page", WindowOver, false},
      {{"Escape"}, "the main screen back to the pixel", AsAtStart},
      {{"alt+p"}, "the preview page", WindowOver, false},
      {{"Escape"}, "the main screen back to the pixel", AsAtStart},
      {{"alt+l"}, "the sliders as lightness, chroma and hue", OtherSliders, false},
      {{"alt+l"}, "red, green and blue again: the main screen back to the pixel", AsAtStart},
      // The DOS colours' blue on black, 2.2:1, raised to 4.5:1 on the contrast page; then every
      // colour reset to the terminal's own.
      {{"F7"}, "the DOS colours", DosColors, false},
      {{"Delete"}, "colour 1 selected", NextSelected, false},
      {{"alt+k"}, "the contrast page", WindowOver, false},
      {{"alt+a"}, "the page drawn anew, blue raised", Redrawn, false},
      {{"Escape"}, "the main screen, its blue lighter", BlueLighter, false},
      {{"F6"}, "every colour as at start", ColorsAsAtStart, false},
      {{"Insert"}, "colour 0 selected: the main screen back to the pixel", AsAtStart}}},
    // Each command by its second key, as where the terminal keeps the first: the help's four
    // pages, the window adjusting colours 1-15, the contrast page, the preview and the typed value's dialog, each giving the
    // screen back; grey, undo and redo.
    {kSecondKeys,
     "second_keys",
     {{{"h"}, "the help's first page", WindowOver, false},
      {{"Escape"}, "its second page", WindowOver, false},
      {{"Escape"}, "its third page", WindowOver, false},
      {{"Escape"}, "its fourth page", WindowOver, false},
      {{"Escape"}, "the main screen back to the pixel", AsAtStart},
      {{"j"}, "the window adjusting colours 1-15", WindowOver, false},
      {{"Escape"}, "the main screen back to the pixel", AsAtStart},
      {{"l"}, "the sliders as lightness, chroma and hue", OtherSliders, false},
      {{"l"}, "red, green and blue again: the main screen back to the pixel", AsAtStart},
      {{"7"}, "the DOS colours", DosColors, false},
      {{"Delete"}, "colour 1 selected", NextSelected, false},
      {{"k"}, "the contrast page", WindowOver, false},
      {{"a"}, "the page drawn anew, blue raised", Redrawn, false},
      {{"Escape"}, "the main screen, its blue lighter", BlueLighter, false},
      {{"6"}, "every colour as at start", ColorsAsAtStart, false},
      {{"Insert"}, "colour 0 selected: the main screen back to the pixel", AsAtStart},
      {{"k"}, "the contrast page", WindowOver, false},
      {{"Escape"}, "the main screen back to the pixel", AsAtStart},
      {{"p"}, "the preview page", WindowOver, false},
      {{"Escape"}, "the main screen back to the pixel", AsAtStart},
      {{"v"}, "the typed value's dialog", WindowOver, false},
      {{"Escape"}, "the main screen back to the pixel", AsAtStart},
      // Two greys may be alike (gnome-terminal's 10 and 11), so that the bar is not found
      // where it was: only the colours are judged.
      {{"g"}, "every colour grey, colour 1 no longer as at start", AllGrey, false},
      {{"u"}, "every colour as at start", ColorsAsAtStart},
      {{"e"}, "every colour grey again", AllGrey, false}}},
    // A continue takes the terminal's modes up again, which hide the cursor: the repaint must
    // show the text cursor of the save dialog again.
    {kDialogCursor,
     "dialog_cursor",
     {{{"F2"}, "the save dialog over the main screen, its cursor showing", WindowOver, false},
      {{},
       "the same picture after a continue, the dialog's cursor still there",
       AsBefore,
       false,
       {},
       0,
       /*continued=*/true},
      {{"Escape"}, "the main screen back to the pixel", AsAtStart}}},
    // Narrower than the picture, then as wide again: the picture comes back whole, all of it
    // drawn anew.
    {kResize,
     "resize",
     {{{}, "the notice instead of the picture", NoColorBar, false, {}, 0.6},
      {{}, "the main screen back as at start", AsAtStart, true, {}, 1.0}}},
    {kMouse,
     "mouse",
     {{{},
       "colour 4 selected by a click on its block",
       [](const Look& now, const Look&, const Look&) { return Selected(now) == 4; },
       true,
       {{Pointer::kPress, kBarRow + 1, BarColumn(4) + 1},
        {Pointer::kRelease, kBarRow + 1, BarColumn(4) + 1}}},
      {{},
       "colour 4's red 7Dh where a drag on the red slider let go, and its thumb there",
       [](const Look& now, const Look& before, const Look&) {
         // Green and blue as they were, to the six bits a DAC register holds.
         Rgb8 red = now.Block(4), was = before.Block(4);
         return red.r == 0x7D && std::abs(red.g - was.g) <= 3 && std::abs(red.b - was.b) <= 3 &&
                now.Sample() == red && now.Cell(kRedSliderRow, 39) == now.Block(15) &&
                now.Cell(kRedSliderRow, 50) != now.Block(15);
       },
       true,
       {{Pointer::kPress, kRedSliderRow, 60},
        {Pointer::kMove, kRedSliderRow, 55},
        {Pointer::kMove, kRedSliderRow, 50},
        {Pointer::kMove, kRedSliderRow, 45},
        {Pointer::kMove, kRedSliderRow, 39},
        {Pointer::kRelease, kRedSliderRow, 39},
        {Pointer::kMove, 0, 0}}}}},  // out of the way of the cells judged
    {kRecolor,
     "recolor",
     {{{"Delete"}, "the sample in the next colour", NextSelected},
      // One key to a picture, each moving the cursor on from where the last one left it;
      // twelve, so that the number's first digit changes on the way.
      kMoreRed,
      kMoreRed,
      kMoreRed,
      kMoreRed,
      kMoreRed,
      kMoreRed,
      kMoreRed,
      kMoreRed,
      kMoreRed,
      kMoreRed,
      kMoreRed,
      kMoreRed}},
    {kResetAtOnce,
     "reset_at_once",
     // Off the edited colour first, so that F6 moves no slider: only the palette changes.
     {{{"Insert"}, "the sample in the previous colour", PreviousSelected},
      {{"F6"},
       "every colour as at start, with no further key",
       [](const Look& now, const Look&, const Look& start) {
         for (int color = 0; color < 16; ++color) {
           if (now.Block(color) != start.Block(color)) return false;
         }
         return true;
       }}}},
    {kNextPrevious,
     "next_previous",
     {{{"Delete"}, "the sample in the next colour", NextSelected},
      {{"Insert"}, "the sample in the previous colour", PreviousSelected}}},
    {kGreys, "greys", {{{"alt+g"}, "every colour grey, colour 1 no longer as at start", AllGrey}}},
    // Last, since F10 ends the program. The shell printed a line in blue (ANSI 4, colour 1)
    // before it: back on the screen, in the blue as the program left it.
    {kShellBack,
     "shell_back",
     {{{"F10"},
       "the picture gone, the shell's line back, its blue the edited one",
       ShellLineInEditedBlue,
       /*frame_stays=*/false}}},
    {kQuitByLetter,
     "quit_by_letter",
     {{{"q"},
       "the picture gone, the shell's line back, its blue the edited one",
       ShellLineInEditedBlue,
       /*frame_stays=*/false}}},
    // After the program the terminal is the shell's again: a click is no longer reported (its
    // report would be echoed as ^[[<0;…M), and the cursor shows after the letter typed.
    {kQuietAfter,
     "quiet_after",
     {{{},
       "the screen settled after a click",
       [](const Look&, const Look&, const Look&) { return true; },
       /*frame_stays=*/false,
       {{Pointer::kPress, 10, 40}, {Pointer::kRelease, 10, 40}}},
      {{"x"},
       "x echoed first on the line below the shell's, the cursor after it, nothing else",
       [](const Look& now, const Look&, const Look&) {
         Rgb8 background = now.Cell(12, 40);
         for (int column = 2; column < 40; ++column) {
           if (!CellAllOf(now, 1, column, background)) return false;
         }
         return !CellAllOf(now, 1, 0, background) && !CellAllOf(now, 1, 1, background);
       },
       /*frame_stays=*/false}}},
};

// ---- The terminals --------------------------------------------------------------------------

struct Needed {
  const char* program;
  const char* package;
};

struct TerminalCase {
  const char* name;
  std::vector<Needed> needs;
  // {paledit} (paledit after the shell's line, the shell kept open after it) and {folder}
  // replaced.
  std::vector<std::string> command;
  std::vector<std::pair<const char*, const char*>> environment;
  unsigned checks;  // the bits of kChecks this terminal passes
};
// By its name: gtest would otherwise show its bytes, pointers included.
void PrintTo(const TerminalCase& terminal, std::ostream* out) { *out << terminal.name; }

// One font everywhere, at a size that makes cells of at least 8 × 16 pixels.
#define XTERM "xterm", "-geometry", "80x25+0+0", "-fa", "DejaVu Sans Mono", "-fs", "12", "-e"

const TerminalCase kTerminals[] = {
    {"xterm", {{"xterm", "xterm"}}, {XTERM, "{paledit}"}, {}, kAllChecks | kDialogCursor},
    // As xterm opens without a geometry, 80 × 24, and does not grow (its window operations
    // are off as it comes): the picture without its last row, which holds only the frame's
    // bottom border.
    {"xterm_24_rows",
     {{"xterm", "xterm"}},
     {"xterm", "-geometry", "80x24+0+0", "-fa", "DejaVu Sans Mono", "-fs", "12", "-e", "{paledit}"},
     {},
     kAllChecks},
    {"urxvt",
     {{"urxvt", "rxvt-unicode"}},
     {"urxvt", "-geometry", "80x25+0+0", "-fn", "xft:DejaVu Sans Mono:pixelsize=16", "-e",
      "{paledit}"},
     {},
     kAllChecks},
    {"st",
     {{"st", "stterm"}},
     {"st", "-g", "80x25+0+0", "-f", "DejaVu Sans Mono:pixelsize=16", "-e", "{paledit}"},
     {},
     kAllChecks},
    {"kitty",
     {{"kitty", "kitty"}},
     {"kitty", "--config", "NONE", "-o", "font_family=DejaVu Sans Mono", "-o", "font_size=12", "-o",
      "initial_window_width=80c", "-o", "initial_window_height=25c", "-o",
      "remember_window_size=no", "{paledit}"},
     // No GPU here: Mesa's software renderer.
     {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"KITTY_CONFIG_DIRECTORY", "{folder}"}},
     kAllChecks},
    // Debian 12's alacritty 0.11, which answers a colour query from its event loop, after
    // the fence's answer.
    {"alacritty",
     {{"alacritty", "alacritty"}},
     {"alacritty", "--config-file", "/dev/null", "-o", "window.dimensions.columns=80", "-o",
      "window.dimensions.lines=25", "-o", "font.normal.family=DejaVu Sans Mono", "-o",
      "font.size=12", "-e", "{paledit}"},
     {{"LIBGL_ALWAYS_SOFTWARE", "1"}},
     kAllChecks},
    // mlterm, resized while the alternate screen shows, loses what its other screen held (a
    // shell's line before `printf '\033[?1049h'` is gone after `\033[?1049l`): after the
    // resize the shell's line could not come back.
    {"mlterm",
     {{"mlterm", "mlterm"}},
     {"mlterm", "--geometry", "80x25+0+0", "--fontsize", "16", "-e", "{paledit}"},
     {{"HOME", "{folder}"}},  // so that no settings of the user's own are read
     kAllChecks & ~kResize},
    // zutty answers palette queries but does not show palette changes: it is drawn in direct
    // colour, as the start-up's proof finds, 24-bit as it takes (it does not say so itself),
    // and the shell's own colours stay as they are.
    {"zutty",
     {{"zutty", "zutty"}},
     {"zutty", "-geometry", "80x25", "-font", "DejaVuSansMono", "-fontsize", "16", "-quiet", "-e",
      "{paledit}"},
     {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"COLORTERM", "truecolor"}},
     kAllChecks & ~kShellBack & ~kQuietAfter},
    // The multiplexers in xterm, each with a configuration that leaves the whole 80×25 to the
    // program and ends with the terminal.
    {"tmux_in_xterm",
     {{"xterm", "xterm"}, {"tmux", "tmux"}},
     {XTERM, "tmux", "-S", "{folder}/tmux", "-f", "{folder}/tmux.conf", "new-session", "{paledit}"},
     {},
     kAllChecks},
    // No mouse in screen: while a window takes mouse reports, screen holds a lone Escape.
    {"screen_in_xterm",
     {{"xterm", "xterm"}, {"screen", "screen"}},
     {XTERM, "screen", "-c", "{folder}/screenrc", "{paledit}"},
     {{"SCREENDIR", "{folder}/screens"}},
     kAllChecks & ~kMouse},
    // The terminals that keep keys for themselves, as they come: each command by its second
    // key, and q to quit where F10 opens a menu.
    {"xfce4_terminal",
     {{"xfce4-terminal", "xfce4-terminal"}},
     {"xfce4-terminal", "--disable-server", "--geometry", "80x25+0+0", "--font",
      "DejaVu Sans Mono 12", "-x", "{paledit}"},
     {{"HOME", "{folder}"}, {"XDG_CONFIG_HOME", "{folder}"}},
     kBarColors | kSecondKeys | kQuitByLetter},
    {"lxterminal",
     {{"lxterminal", "lxterminal"}},
     {"lxterminal", "--geometry=80x25", "-e", "{paledit}"},
     {{"HOME", "{folder}"}, {"XDG_CONFIG_HOME", "{folder}"}},
     kBarColors | kSecondKeys | kQuitByLetter},
    // lxterminal at the size it opens at, 80 × 24, which it does not leave when asked: every
    // page whole without its last row, the mouse where the cells are drawn.
    {"lxterminal_24_rows",
     {{"lxterminal", "lxterminal"}},
     {"lxterminal", "-e", "{paledit}"},
     {{"HOME", "{folder}"}, {"XDG_CONFIG_HOME", "{folder}"}},
     kBarColors | kWindowsGiveBack | kMouse},
    // Terminology is in more_terminals_test.cpp, as an override-redirect window: without a
    // window manager its own window stays black.
    // On a session bus of its own, which gnome-terminal's server needs.
    {"gnome_terminal",
     {{"gnome-terminal", "gnome-terminal"}, {"dbus-run-session", "dbus-daemon"}},
     {"dbus-run-session", "--", "gnome-terminal", "--wait", "--geometry=80x25+0+0", "--",
      "{paledit}"},
     {{"HOME", "{folder}"},
      {"XDG_CONFIG_HOME", "{folder}/config"},
      {"XDG_RUNTIME_DIR", "{folder}"}},
     kBarColors | kSecondKeys | kQuitByLetter},
};
#undef XTERM

// tmux learns what the outer xterm draws from its answers, which may come after the program's
// first picture, and a picture drawn before that stays as it was drawn: terminfo's "xterm"
// says 8 colours, and 24-bit colour comes only with the answers. Both are stated here instead.
const char kTmuxConf[] =
    "set -g status off\nset -g destroy-unattached on\nset -as terminal-features xterm:256:RGB\n";
// screen keeps the alternate screen to itself unless told.
const char kScreenrc[] = "startup_message off\nautodetach off\naltscreen on\n";
// The shell around paledit: a line of its own before, and open after it.
const char kAroundPaledit[] =
    "#!/bin/sh\nprintf '\\033[44m%40s\\033[0m\\r\\n' ''\n'" PALEDIT_BINARY "'\nexec sleep 600\n";

// ---- Running one terminal -------------------------------------------------------------------

std::string FindProgram(const std::string& name) {
  const char* path = getenv("PATH");
  std::string directories = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t colon = directories.find(':', start);
    std::string candidate = directories.substr(start, colon - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string::npos) return "";
    start = colon + 1;
  }
}

std::string Fill(std::string text, const std::string& folder) {
  for (const auto& [name, value] :
       {std::pair<std::string, std::string>{"{paledit}", folder + "/paledit.sh"},
        {"{folder}", folder}}) {
    for (size_t at; (at = text.find(name)) != std::string::npos;)
      text.replace(at, name.size(), value);
  }
  return text;
}

class Folder {
 public:
  Folder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "real-terminal-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  void Put(const char* name, const char* text) const { std::ofstream(path_ + "/" + name) << text; }

 private:
  std::string path_;
};

// The paledit that runs under the process `ancestor` (the terminal); -1 where none does.
pid_t PaleditUnder(pid_t ancestor) {
  auto parent_and_name = [](pid_t pid, std::string* name) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return pid_t{-1};
    *name = text.substr(open + 1, close - open - 1);
    return static_cast<pid_t>(std::atoi(text.c_str() + close + 4));  // ") S ppid"
  };
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    pid_t pid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    std::string name;
    if (pid <= 0 || parent_and_name(pid, &name) < 0 || name != "paledit") continue;
    for (pid_t up = pid; up > 1;) {
      std::string ignored;
      up = parent_and_name(up, &ignored);
      if (up == ancestor) return pid;
    }
  }
  return -1;
}

// The terminal with its arguments and environment filled in.
XProgram Start(const TerminalCase& terminal, const std::string& display,
               const std::string& folder) {
  std::vector<std::string> args;
  for (const std::string& arg : terminal.command) args.push_back(Fill(arg, folder));
  std::vector<std::pair<std::string, std::string>> environment;
  for (const auto& [name, value] : terminal.environment) {
    environment.emplace_back(name, Fill(value, folder));
  }
  return XProgram(args, display, environment);
}

class RealTerminal : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(RealTerminal, RunsTheChecksItPasses) {
  const TerminalCase& terminal = GetParam();
  for (const Needed& needed : terminal.needs) {
    ASSERT_FALSE(FindProgram(needed.program).empty())
        << needed.program << " is not installed (Debian package " << needed.package
        << "): " << terminal.name << " cannot be checked";
  }
  VirtualDisplay display("1024x768x24");
  if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start here: no real terminal is run";
  XClient x(display.name());
  ASSERT_TRUE(x.connected()) << "no XTEST on " << display.name();
  Folder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.Put("tmux.conf", kTmuxConf);
  folder.Put("screenrc", kScreenrc);
  folder.Put("paledit.sh", kAroundPaledit);
  chmod((folder.path() + "/paledit.sh").c_str(), 0755);
  mkdir((folder.path() + "/screens").c_str(), 0700);
  XProgram running = Start(terminal, display.name(), folder.path());

  std::string failure_picture = std::string(BUILD_DIR "/real_terminal_") + terminal.name + "_";
  // Looks until `expectation` holds or the bound runs out; the last look either way. Only a
  // screen that has settled counts, two pictures in a row the same: a terminal caught
  // repainting after a palette change shows part old, part new, part its own background.
  auto wait_for = [&](auto deadline, auto holds, Look* look) {
    std::vector<Rgb8> previous;
    for (;;) {
      look->picture = x.Take(kScreenWidth, kScreenHeight);
      if (look->picture.pixels == previous && holds(*look)) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      previous = look->picture.pixels;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  };

  Look start;
  std::remove((failure_picture + "frame.ppm").c_str());
  bool framed = wait_for(
      std::chrono::steady_clock::now() + kStartBound,
      [&](Look& look) { return LocateGrid(look.picture, &look.grid) && FrameShown(look); }, &start);
  if (!framed) SavePicture(start.picture, failure_picture + "frame.ppm");
  ASSERT_TRUE(framed) << "no main frame in " << terminal.name << " within the bound: "
                      << (start.grid.cell_width > 0 ? Describe(start) : "no colour bar found");
  ASSERT_TRUE(x.FocusTopWindow());
  int start_width = 0, start_height = 0;
  ASSERT_TRUE(x.TopWindowSize(&start_width, &start_height));

  Look before = start;
  for (const Check& check : kChecks) {
    if (!(terminal.checks & check.id)) continue;
    std::string picture = failure_picture + check.name + ".ppm";
    std::remove(picture.c_str());  // one from an earlier run would mislead
    for (const Step& step : check.steps) {
      for (const char* key : step.keys) {
        std::string error;
        ASSERT_TRUE(x.Press(key, &error)) << error;
      }
      for (const Pointer& pointer : step.pointer) {
        const Grid& grid = start.grid;
        x.MovePointer(static_cast<int>(grid.left + (pointer.column + 0.5) * grid.cell_width),
                      static_cast<int>(grid.top + (pointer.row + 0.5) * grid.cell_height));
        if (pointer.action != Pointer::kMove) x.PointerButton(1, pointer.action == Pointer::kPress);
      }
      if (step.window_width_share > 0) {
        ASSERT_TRUE(x.ResizeTopWindow(static_cast<int>(start_width * step.window_width_share),
                                      start_height));
      }
      if (step.continued) {
        pid_t paledit = PaleditUnder(running.pid());
        ASSERT_GT(paledit, 0) << "no paledit under " << terminal.name;
        ASSERT_EQ(kill(paledit, SIGCONT), 0);
      }
      Look now;
      now.grid = start.grid;
      bool shown = wait_for(
          std::chrono::steady_clock::now() + kEffectBound,
          [&](const Look& look) {
            // Wherever the main screen stays, its sliders show the sample's colour.
            return (!step.frame_stays ||
                    (FrameInPlace(look, start.grid) && SlidersShowTheSample(look))) &&
                   step.expectation(look, before, start);
          },
          &now);
      if (!shown) SavePicture(now.picture, picture);
      EXPECT_TRUE(shown) << check.name << " in " << terminal.name << ": expected " << step.shows
                         << (step.frame_stays && !SlidersShowTheSample(now)
                                 ? ", with the sliders showing the sample's colour"
                                 : "")
                         << "; before " << Describe(before) << "; now " << Describe(now)
                         << "; start " << Describe(start);
      before = now;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, RealTerminal, ::testing::ValuesIn(kTerminals),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
