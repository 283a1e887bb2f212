// The real COLORBAR.COM in DOSBox: STAGE.COM sets the video mode, fills the screen and places
// the cursor, runs the program, and RUNKEYS.COM writes down screen memory and the cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colorbar/bar_cases.h"
#include "dos/dosbox_run.h"

namespace {

using colorbar_test::BarCase;

// The one mode whose screen is narrower: screen memory holds 40 cells a row.
// clang-format off
const BarCase kFortyColumns = {
    "FortyColumnModeWrapsAtColumn40", 25, 40, colorbar_test::kText40, 0x07, 5, 20,
    0, {{5, 20, 21}, {6, 1, 27}}, false, -1, 6, 28};
// clang-format on

std::vector<BarCase> DosCases() {
  std::vector<BarCase> cases = colorbar_test::PlacementCases();
  for (const BarCase& c : colorbar_test::AttributeCases()) cases.push_back(c);
  cases.push_back(kFortyColumns);
  return cases;
}

class ColorbarInDosbox : public ::testing::TestWithParam<BarCase> {};

TEST_P(ColorbarInDosbox, WritesTheBarAtTheCursor) {
  const BarCase& c = GetParam();
  using colorbar_test::Hex2;
  dostest::DosRun run;
  run.program = "STAGE.COM " + Hex2(c.mode) + " " + Hex2(c.start_row - 1) + " " +
                Hex2(c.start_column - 1) + " " + Hex2(c.fill_attr) + " COLORBAR.COM";
  dostest::VgaDump dump;
  std::string error;
  ASSERT_TRUE(dostest::RunInDosbox(run, &dump, &error)) << error;

  ASSERT_EQ(dump.kind, dostest::VgaDump::kEnded);
  EXPECT_EQ(dump.exit_code, 0);
  // A graphics mode gives way to 80×25 text; a text mode stays.
  EXPECT_EQ(dump.video_mode, c.mode == colorbar_test::kGraphics320 ? 0x03 : c.mode);
  // Screen memory of page 0 row by row, `columns` cells each.
  const platform::Cell* memory = &dump.screen[0][0];
  EXPECT_TRUE(colorbar_test::SameCells(colorbar_test::ExpectedScreen(c), [&](int row, int column) {
    return memory[(row - 1) * c.columns + column - 1];
  }));
  EXPECT_EQ(dump.cursor_row + 1, c.end_row);
  EXPECT_EQ(dump.cursor_column + 1, c.end_column);
}

INSTANTIATE_TEST_SUITE_P(Screens, ColorbarInDosbox, ::testing::ValuesIn(DosCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
