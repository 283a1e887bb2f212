// Where paledit's 80×25 picture lies on a screenshot of a real terminal, wherever the
// terminal's own title, menu or header bar puts it, and the picture read cell by cell there.
#pragma once

#include <string>
#include <vector>

#include "real_terminals/x_client.h"

namespace screen_grid {

// The colour bar: colour i fills 0-based rows 3..5, columns 7 + 4i .. 10 + 4i.
constexpr int kBarRow = 3;
constexpr int kBarRows = 3;
inline int BarColumn(int color) { return 7 + 4 * color; }
// The shell's line before the program: 40 blanks on blue in row 0.
constexpr int kShellRow = 0, kShellColumn = 20;
// The sample of the selected colour fills rows 9..12, columns 9..68.
constexpr int kSampleRow = 10, kSampleColumn = 38;
constexpr int kSampleFirstRow = 9, kSampleRows = 4;
constexpr int kRedSliderRow = 15;

struct Run {
  int start, length;
  Rgb8 color;
};

// Spans of one colour along a row or a column of pixels. A glyph a pixel narrower than its
// cell leaves a seam: a span of at most two pixels between two of one colour joins them, and
// other spans that short are dropped.
std::vector<Run> RunsAlong(const Picture& picture, int fixed, bool along_row);

struct Grid {
  double left = 0, top = 0, cell_width = 0, cell_height = 0;
};

// The grid from colours 1..15 of the bar, fifteen blocks side by side at one pitch, each unlike
// the next; false where no bar is shown.
bool LocateGrid(const Picture& picture, Grid* grid);

// What the screen shows, read cell by cell on the grid found at start.
struct Look {
  Picture picture;
  Grid grid;
  Rgb8 Cell(int row, int column) const;
  Rgb8 Block(int color) const { return Cell(kBarRow + 1, BarColumn(color) + 1); }
  Rgb8 Sample() const { return Cell(kSampleRow, kSampleColumn); }
};

// The colour bar found where it was found at start, to the pixel.
bool FrameInPlace(const Look& look, const Grid& at_start);

// "bar #rrggbb .. #rrggbb, sample #rrggbb", for a failure's message.
std::string Describe(const Look& look);

// The strongest channel of a colour: 0 red, 1 green, 2 blue, -1 for none.
int Strongest(Rgb8 c);
// Grey to the six bits of a DAC register: a colour that is grey there already is left as the
// terminal had it, to the bit (alacritty's own light grey, #c5c8c6, is 49 49 49).
bool GreyInSixBits(Rgb8 c);

// The two pictures alike pixel by pixel, to within a glyph's antialiased edge, which a terminal
// draws a shade apart (up to 26h was seen) when it draws the cells beside it in another order;
// a glyph missing or left over differs by its whole colour.
bool AlikeToAGlyphsEdge(const Picture& now, const Picture& then);

// The picture as a PPM file at `path`, to look at where a step failed.
void SavePicture(const Picture& picture, const std::string& path);

}  // namespace screen_grid
