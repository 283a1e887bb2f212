// The kit's far blocks in DOSBox when DOS has none to give: MEMTEST.COM (far_memory_main.cpp)
// takes all of DOS's memory, tries the undo ring, a window that saves what it covers and the
// file picker, gives the memory back and tries them again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dosbox_run.h"

namespace {

constexpr platform::Keystroke kEscape = 0x011B;

TEST(DosFarMemory, EachUserFailsAsDocumentedAndWorksOnceMemoryIsBack) {
  dostest::DosRun run;
  run.program = "MEMTEST.COM";
  run.keys = {kEscape};  // the second picker's list, which has its memory
  run.files = {{"a.pal", std::string(48, '\0')}};
  dostest::VgaDump dump;
  std::string error;
  ASSERT_TRUE(dostest::RunInDosbox(run, &dump, &error)) << error;
  ASSERT_EQ(dump.kind, dostest::VgaDump::kEnded);
  EXPECT_EQ(dump.exit_code, 0);
  std::vector<std::string> lines;
  for (int row = 1; row <= 9; ++row) {
    std::string line = dump.TextAt(row, 1, 20);
    lines.push_back(line.erase(line.find_last_not_of(' ') + 1));
  }
  const std::vector<std::string> expected = {
      "-",
      "U 0 0",  // no ring: nothing kept, nothing to read back
      "W 0 1",  // only the window that saves nothing opens
      "P 4",    // kPickFileNoMemory
      "+",
      "U 1 1",
      "W 1 1",
      "P 0",  // the list shown and left with Escape
      "",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
