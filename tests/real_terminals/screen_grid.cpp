#include "real_terminals/screen_grid.h"

#include <cmath>
#include <fstream>

namespace screen_grid {

namespace {

// Colours 1..15 of the bar among a row's runs: the first of them, or false.
bool FindBar(const std::vector<Run>& runs, size_t* first) {
  for (size_t i = 0; i + 15 <= runs.size(); ++i) {
    double pitch = (runs[i + 14].start - runs[i].start) / 14.0;
    bool bar = pitch >= 16;
    for (size_t k = i; bar && k < i + 15; ++k) {
      bar = runs[k].length >= 0.7 * pitch && runs[k].length <= pitch + 2 &&
            std::abs(runs[k].start - (runs[i].start + (k - i) * pitch)) <= 2 &&
            (k == i || runs[k].color != runs[k - 1].color);
    }
    if (bar) {
      *first = i;
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<Run> RunsAlong(const Picture& picture, int fixed, bool along_row) {
  int length = along_row ? picture.width : picture.height;
  auto at = [&](int i) { return along_row ? picture.At(i, fixed) : picture.At(fixed, i); };
  std::vector<Run> runs;
  for (int i = 0; i < length;) {
    int end = i + 1;
    while (end < length && at(end) == at(i)) ++end;
    runs.push_back(Run{i, end - i, at(i)});
    i = end;
  }
  std::vector<Run> joined;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (!joined.empty() && runs[i].length <= 2 && i + 1 < runs.size() &&
        runs[i + 1].color == joined.back().color) {
      joined.back().length = runs[i + 1].start + runs[i + 1].length - joined.back().start;
      ++i;
    } else if (!joined.empty() && runs[i].color == joined.back().color) {
      joined.back().length = runs[i].start + runs[i].length - joined.back().start;
    } else {
      joined.push_back(runs[i]);
    }
  }
  std::vector<Run> wide;
  for (const Run& run : joined) {
    if (run.length > 2) wide.push_back(run);
  }
  return wide;
}

bool LocateGrid(const Picture& picture, Grid* grid) {
  for (int y = 0; y < picture.height; ++y) {
    std::vector<Run> runs = RunsAlong(picture, y, true);
    size_t first;
    if (!FindBar(runs, &first)) continue;
    grid->cell_width = (runs[first + 14].start - runs[first].start) / 56.0;
    grid->left = runs[first].start - BarColumn(1) * grid->cell_width;
    int x = runs[first].start + runs[first].length / 2;
    for (const Run& run : RunsAlong(picture, x, false)) {
      if (run.start <= y && y < run.start + run.length) {
        grid->cell_height = static_cast<double>(run.length) / kBarRows;
        grid->top = run.start - kBarRow * grid->cell_height;
      }
    }
    // A bar that would put the picture's corner off the screen is some other row of blocks.
    return grid->cell_height > 0 && grid->left >= 0 && grid->top >= 0;
  }
  return false;
}

Rgb8 Look::Cell(int row, int column) const {
  int x = static_cast<int>(grid.left + (column + 0.5) * grid.cell_width);
  int y = static_cast<int>(grid.top + (row + 0.5) * grid.cell_height);
  return picture.Contains(x, y) ? picture.At(x, y) : Rgb8{-1, -1, -1};
}

bool FrameInPlace(const Look& look, const Grid& at_start) {
  Grid grid;
  return LocateGrid(look.picture, &grid) && std::abs(grid.left - at_start.left) < 1 &&
         std::abs(grid.top - at_start.top) < 1 &&
         std::abs(grid.cell_width - at_start.cell_width) < 0.1 &&
         std::abs(grid.cell_height - at_start.cell_height) < 0.1;
}

std::string Describe(const Look& look) {
  std::string text = "bar";
  for (int color = 0; color < 16; ++color) text += " " + HexOf(look.Block(color));
  return text + ", sample " + HexOf(look.Sample());
}

int Strongest(Rgb8 c) {
  if (c.r > c.g && c.r > c.b) return 0;
  if (c.g > c.r && c.g > c.b) return 1;
  if (c.b > c.r && c.b > c.g) return 2;
  return -1;
}

bool GreyInSixBits(Rgb8 c) {
  auto six = [](int value) { return (value * 63 + 127) / 255; };
  return six(c.r) == six(c.g) && six(c.g) == six(c.b);
}

bool AlikeToAGlyphsEdge(const Picture& now, const Picture& then) {
  if (now.pixels.size() != then.pixels.size()) return false;
  for (size_t i = 0; i < now.pixels.size(); ++i) {
    Rgb8 a = now.pixels[i], b = then.pixels[i];
    if (std::abs(a.r - b.r) > 0x40 || std::abs(a.g - b.g) > 0x40 || std::abs(a.b - b.b) > 0x40) {
      return false;
    }
  }
  return true;
}

void SavePicture(const Picture& picture, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  for (const Rgb8& pixel : picture.pixels) {
    out.put(static_cast<char>(pixel.r))
        .put(static_cast<char>(pixel.g))
        .put(static_cast<char>(pixel.b));
  }
}

}  // namespace screen_grid
