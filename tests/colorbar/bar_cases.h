// Where colorbar's 48 cells must land, one table for every place it runs: the virtual PC,
// COLORBAR.COM in DOSBox and the terminal program in a pseudo-terminal.
//
// Each case starts on a screen whose every cell holds its row's letter ('A' on row 1) in one
// attribute, unless a graphics mode is in force; it says where the bar is at the end (on the
// screen as it is then, after any scroll), where the cursor is, and what a scroll brought in.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace colorbar_test {

constexpr uint8_t kFullBlock = 0xDB;
constexpr int kBarCells = 48;

// Row letters, so that a scroll shows as every letter one row higher.
inline char RowLetter(int row) {
  return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"[row - 1];
}

struct Segment {
  int row, column, count;  // 1-based; the next `count` cells of the bar, left to right
};

struct BarCase {
  const char* name;
  int rows, columns;            // the text screen
  uint8_t mode;                 // BIOS video mode at the start
  uint8_t fill_attr;            // the attribute of every cell at the start (text modes)
  int start_row, start_column;  // the cursor at the start, 1-based

  // What must show at the end.
  uint8_t background;        // B: the bar's cells are 16 × B + colour
  std::vector<Segment> bar;  // in screen order
  bool fresh_screen;         // a text mode was set first: blank in 07h, no letters
  int scroll_color;          // -1: no scroll; else the colour in force when it scrolled,
                             // which the new bottom line is blank in
  int end_row, end_column;   // the cursor
};

// Test output names a case instead of dumping its bytes.
inline void PrintTo(const BarCase& c, std::ostream* out) { *out << c.name; }

constexpr uint8_t kText80 = 0x03, kText40 = 0x01, kGraphics320 = 0x13;

// Each case on two lines: what the screen is at the start (name, rows and columns, mode, the
// attribute of its cells, the cursor), then what must show at the end (background, bar
// segments, fresh screen, scroll colour, cursor).
// clang-format off

// The cursor's column decides where the bar wraps, its row whether the screen scrolls.
inline const std::vector<BarCase>& PlacementCases() {
  static const std::vector<BarCase> cases = {
      {"Column1", 25, 80, kText80, 0x07, 5, 1,
       0, {{5, 1, 48}}, false, -1, 5, 49},
      {"Column33EndsInTheLastColumn", 25, 80, kText80, 0x07, 5, 33,
       0, {{5, 33, 48}}, false, -1, 6, 1},
      {"Column70Wraps", 25, 80, kText80, 0x07, 5, 70,
       0, {{5, 70, 11}, {6, 1, 37}}, false, -1, 6, 38},
      {"LastLineScrolls", 25, 80, kText80, 0x07, 25, 70,
       0, {{24, 70, 11}, {25, 1, 37}}, false, 3, 25, 38},
      {"LastLineEndsInTheCornerAndScrolls", 25, 80, kText80, 0x07, 25, 33,
       0, {{24, 33, 48}}, false, 15, 25, 1},
  };
  return cases;
}

// What the attribute under the cursor and the video mode do (not for a terminal, which has
// neither).
inline const std::vector<BarCase>& AttributeCases() {
  static const std::vector<BarCase> cases = {
      {"BlueBackgroundAcrossTheWrap", 25, 80, kText80, 0x1F, 5, 70,
       1, {{5, 70, 11}, {6, 1, 37}}, false, -1, 6, 38},
      // The scroll's blank line loses the blink bit as well.
      {"BlinkingAttributeDoesNotBlink", 25, 80, kText80, 0xCE, 25, 70,
       4, {{24, 70, 11}, {25, 1, 37}}, false, 3, 25, 38},
      {"GraphicsModeGivesAFreshTextScreen", 25, 80, kGraphics320, 0x07, 10, 20,
       0, {{1, 1, 48}}, true, -1, 1, 49},
  };
  return cases;
}

// clang-format on

using Screen = std::vector<std::vector<platform::Cell>>;  // [row - 1][column - 1]

inline Screen ExpectedScreen(const BarCase& c) {
  Screen screen(c.rows, std::vector<platform::Cell>(c.columns));
  for (int row = 1; row <= c.rows; ++row) {
    for (int column = 1; column <= c.columns; ++column) {
      screen[row - 1][column - 1] = c.fresh_screen
                                        ? platform::MakeCell(' ', 0x07)
                                        : platform::MakeCell(RowLetter(row), c.fill_attr);
    }
  }
  if (c.scroll_color >= 0) {
    screen.erase(screen.begin());
    uint8_t blank = static_cast<uint8_t>(16 * c.background + c.scroll_color);
    screen.emplace_back(c.columns, platform::MakeCell(' ', blank));
  }
  int cell = 0;
  for (const Segment& segment : c.bar) {
    for (int i = 0; i < segment.count; ++i, ++cell) {
      screen[segment.row - 1][segment.column - 1 + i] =
          platform::MakeCell(kFullBlock, static_cast<uint8_t>(16 * c.background + cell / 3));
    }
  }
  EXPECT_EQ(cell, kBarCells) << c.name << ": the table gives the wrong number of bar cells";
  return screen;
}

inline std::string Hex2(unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string(1, kDigits[(value >> 4) & 15]) + kDigits[value & 15];
}

// The screen `cell_at` reads (1-based) against the expected one, cell by cell; the first few
// differences are named.
template <typename CellAt>
::testing::AssertionResult SameCells(const Screen& expected, CellAt cell_at) {
  std::ostringstream differences;
  int count = 0;
  for (size_t row = 0; row < expected.size(); ++row) {
    for (size_t column = 0; column < expected[row].size(); ++column) {
      platform::Cell want = expected[row][column];
      platform::Cell got = cell_at(static_cast<int>(row + 1), static_cast<int>(column + 1));
      if (got == want) continue;
      if (++count <= 8) {
        differences << "\n  row " << row + 1 << " column " << column + 1 << ": "
                    << Hex2(platform::CellCharacter(got)) << "h in "
                    << Hex2(platform::CellAttribute(got)) << "h, expected "
                    << Hex2(platform::CellCharacter(want)) << "h in "
                    << Hex2(platform::CellAttribute(want)) << "h";
      }
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " cells differ:" << differences.str();
}

}  // namespace colorbar_test
