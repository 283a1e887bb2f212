// colorbar on the virtual PC: the same screens as in DOSBox, and which video modes make the
// console set up a text screen first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "colorbar/bar_cases.h"
#include "platform/virtual/virtual_machine.h"

namespace {

using colorbar_test::BarCase;

void StartScreen(const BarCase& c) {
  virtual_pc::Machine& pc = virtual_pc::machine();
  pc.Reset();
  pc.video_mode = c.mode;
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      // In a graphics mode the text cells are meaningless; a fresh text screen must not show
      // any of them.
      pc.screen[row][column] =
          c.fresh_screen ? platform::MakeCell('x', 0x5A)
                         : platform::MakeCell(colorbar_test::RowLetter(row + 1), c.fill_attr);
    }
  }
  pc.cursor_row = c.start_row - 1;
  pc.cursor_column = c.start_column - 1;
}

std::vector<BarCase> VirtualCases() {
  std::vector<BarCase> cases = colorbar_test::PlacementCases();
  for (const BarCase& c : colorbar_test::AttributeCases()) cases.push_back(c);
  return cases;
}

class ColorbarOnTheVirtualPc : public ::testing::TestWithParam<BarCase> {};

TEST_P(ColorbarOnTheVirtualPc, WritesTheBarAtTheCursor) {
  const BarCase& c = GetParam();
  StartScreen(c);
  virtual_pc::RunResult result = virtual_pc::RunProgram();
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
  const virtual_pc::Machine& pc = virtual_pc::machine();
  EXPECT_TRUE(colorbar_test::SameCells(colorbar_test::ExpectedScreen(c), [&](int row, int column) {
    return pc.screen[row - 1][column - 1];
  }));
  EXPECT_EQ(pc.cursor_row + 1, c.end_row);
  EXPECT_EQ(pc.cursor_column + 1, c.end_column);
}

INSTANTIATE_TEST_SUITE_P(Screens, ColorbarOnTheVirtualPc, ::testing::ValuesIn(VirtualCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Modes 0..3 and 7 are text and stay; every other mode draws pixels and gives way to mode 3.
TEST(ColorbarVideoModes, OnlyAGraphicsModeIsReplacedByColourText) {
  struct ModeCase {
    uint8_t mode;
    bool replaced;
  };
  const ModeCase kModes[] = {{0x00, false}, {0x01, false}, {0x02, false}, {0x03, false},
                             {0x07, false}, {0x04, true},  {0x06, true},  {0x0D, true},
                             {0x12, true},  {0x13, true}};
  for (const ModeCase& m : kModes) {
    virtual_pc::Machine& pc = virtual_pc::machine();
    pc.Reset();
    pc.video_mode = m.mode;
    ASSERT_TRUE(virtual_pc::RunProgram().exited);
    bool set = std::count(pc.calls.begin(), pc.calls.end(), "SetVideoMode 3") == 1;
    EXPECT_EQ(set, m.replaced) << "mode " << colorbar_test::Hex2(m.mode) << "h";
    EXPECT_EQ(pc.video_mode, m.replaced ? 0x03 : m.mode)
        << "mode " << colorbar_test::Hex2(m.mode) << "h";
  }
}

}  // namespace
