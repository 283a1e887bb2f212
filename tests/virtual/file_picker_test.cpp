// The file picker and FileExists on the virtual PC's disk, called as the load dialog calls
// them: mask "*.PAL", ordinary files, the window from column 30 and rows 5..22, one column.
#include <algorithm>
#include <cstdio>

#include "kit/file_picker.h"
#include "kit/files.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "virtual_fixture.h"

namespace {

using keys::Char;

constexpr PickColors kLoadColors = {0xF0, 0xF1, 0xF1, 0x0F, 0xF9, 0xF9};

// What the last PickFile call was given and gave back.
struct Call {
  int left = 30, top = 5, bottom = 22, columns = 1;
  std::string name_before = "OLD.PAL";
  int code = -1;
  std::string name;
};
Call call;

void CallPickFile() {
  ShortStr name = call.name_before.c_str();
  call.code = PickFile("*.PAL", 0, call.left, call.top, call.bottom, call.columns, kLoadColors,
                       name);
  call.name = Str(name);
}

std::string Numbered(const char* format, int n) {
  char text[64];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

class FilePickerTest : public VirtualPcTest {
 protected:
  void SetUp() override {
    VirtualPcTest::SetUp();
    virtual_pc::Run(KitInit);
    call = Call{};
  }
  // Runs PickFile with these keys; false when it was still waiting for a key at their end.
  bool Pick(const std::vector<platform::Keystroke>& typed) {
    pc().arrivals.clear();
    pc().next_arrival = 0;
    TypeKeys(typed);
    call.code = -1;
    // A run that ended waiting for a key left its list open.
    virtual_pc::Run(ResetWindows);
    virtual_pc::Run(CallPickFile);
    return call.code != -1;
  }
  std::string PickedWith(const std::vector<platform::Keystroke>& typed) {
    EXPECT_TRUE(Pick(typed));
    EXPECT_EQ(call.code, kPickFileDone);
    return call.name;
  }
  // The row of the list, inside the frame, from column 31.
  std::string Row(int row, int width) { return pc().TextAt(row, 31, width); }
  void AddFiles(std::initializer_list<const char*> names) {
    for (const char* name : names) pc().disk.Add(name, "");
  }
};

TEST_F(FilePickerTest, ListsTheMatchingFilesSortedInAWindowSizedToThem) {
  pc().disk.current_directory = "C:\\PAL\\";
  AddFiles({"ZED.PAL", "alpha.pal", "NOTES.TXT", "Beta.PAL", "PAL", "c.pal"});
  pc().disk.Add("DIR.PAL", "").directory = true;
  ASSERT_FALSE(Pick({keys::kDown}));

  // Four entries: rows 6..9 inside a frame from row 5 to row 10, not down to row 22. The
  // inside is a blank, the longest name (9) and a blank: 11 columns, the frame at 30 and 42.
  const char* rows[] = {" alpha.pal ", " Beta.PAL  ", " c.pal     ", " ZED.PAL   "};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Row(6 + i, 11), rows[i]) << "row " << 6 + i;
  EXPECT_EQ(pc().CharAt(5, 30), 0xDA);
  EXPECT_EQ(pc().CharAt(5, 42), 0xBF);
  EXPECT_EQ(pc().CharAt(10, 30), 0xC0);
  EXPECT_EQ(pc().CharAt(10, 42), 0xD9);
  EXPECT_EQ(pc().CharAt(11, 30), ' ');
  EXPECT_EQ(pc().CharAt(6, 43), ' ');
  EXPECT_EQ(pc().TextAt(5, 33, 7), " *.PAL ");
  EXPECT_EQ(pc().AttrAt(5, 33), 0xF1) << "header";
  EXPECT_EQ(pc().AttrAt(5, 31), 0xF1) << "frame";
  EXPECT_EQ(pc().AttrAt(6, 31), 0xF0) << "item";
  EXPECT_EQ(pc().AttrAt(7, 41), 0x0F) << "the highlight, after Down";
}

TEST_F(FilePickerTest, EnterGivesTheFullPathAndEscapeAnEmptyName) {
  pc().disk.current_directory = "C:\\PAL\\";
  AddFiles({"ZED.PAL", "alpha.pal", "Beta.PAL"});
  struct Case {
    std::vector<platform::Keystroke> typed;
    const char* name;
  };
  const Case cases[] = {
      {{keys::kEnter}, "C:\\PAL\\alpha.pal"},
      {{keys::kDown, keys::kEnter}, "C:\\PAL\\Beta.PAL"},
      {{keys::kEnd, keys::kEnter}, "C:\\PAL\\ZED.PAL"},
      {{keys::kDown, keys::kEscape}, ""},
  };
  for (const Case& c : cases) {
    virtual_pc::Run([] { FillAt(2000, '#', 1, 1, 0x1E); });
    std::vector<platform::Cell> before(&pc().screen[0][0], &pc().screen[0][0] + 2000);
    EXPECT_EQ(PickedWith(c.typed), c.name);
    std::vector<platform::Cell> after(&pc().screen[0][0], &pc().screen[0][0] + 2000);
    EXPECT_TRUE(before == after) << c.name << ": the screen under the list comes back";
  }
}

// Forty files, sixteen rows: the list scrolls, and the wrap setting is passed through.
TEST_F(FilePickerTest, KeysMoveAndScrollTheList) {
  for (int i = 39; i >= 0; --i) pc().disk.Add(Numbered("F%02d.PAL", i), "");
  struct Case {
    bool wrap;
    std::vector<platform::Keystroke> typed;
    int chosen;
    int first_shown;
  };
  const Case cases[] = {
      {false, {keys::kPgDn}, 16, 1},
      {false, {keys::kPgDn, keys::kPgDn, keys::kPgDn}, 39, 24},
      {false, {keys::kEnd, keys::kPgUp}, 23, 23},
      {false, {keys::kEnd, keys::kHome, keys::kDown}, 1, 0},
      {false, {keys::kEnd, keys::kDown}, 39, 24},
      {true, {keys::kEnd, keys::kDown}, 0, 0},
      {false, {keys::kUp}, 0, 0},
      {true, {keys::kUp}, 39, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case chosen " << c.chosen << " wrap " << c.wrap);
    PickWrapAlways = c.wrap;
    ASSERT_FALSE(Pick(c.typed));
    EXPECT_EQ(pc().CharAt(22, 30), 0xC0) << "sixteen rows from row 6 to row 21";
    EXPECT_EQ(Row(6, 8), " " + Numbered("F%02d.PAL", c.first_shown));
    int highlighted_row = 6 + c.chosen - c.first_shown;
    EXPECT_EQ(Row(highlighted_row, 8), " " + Numbered("F%02d.PAL", c.chosen));
    EXPECT_EQ(pc().AttrAt(highlighted_row, 31), 0x0F);
    std::vector<platform::Keystroke> enter = c.typed;
    enter.push_back(keys::kEnter);
    EXPECT_EQ(PickedWith(enter), "C:\\" + Numbered("F%02d.PAL", c.chosen));
  }
}

TEST_F(FilePickerTest, TypedLettersJumpWhenLetterJumpIsOn) {
  AddFiles({"CHERRY.PAL", "blue.pal", "APPLE.PAL", "BANANA.PAL", "avocado.pal"});
  struct Case {
    bool jump;
    std::vector<platform::Keystroke> typed;
    const char* name;
  };
  const Case cases[] = {
      {true, {Char('b'), keys::kEnter}, "C:\\BANANA.PAL"},
      {true, {Char('B'), Char('b'), keys::kEnter}, "C:\\blue.pal"},
      {true, {Char('b'), Char('b'), Char('B'), keys::kEnter}, "C:\\BANANA.PAL"},
      {true, {Char('a'), keys::kEnter}, "C:\\avocado.pal"},
      {true, {Char('x'), keys::kEnter}, "C:\\APPLE.PAL"},
      {false, {Char('c'), keys::kEnter}, "C:\\APPLE.PAL"},
  };
  for (const Case& c : cases) {
    PickLetterJump = c.jump;
    EXPECT_EQ(PickedWith(c.typed), c.name);
  }
}

TEST_F(FilePickerTest, DetailsShowSizeDateAndTimeInColumns) {
  // 31 December 2001 23:59:58 and 1 January 1980 00:00:00 (DOS's first day), in DOS format.
  virtual_pc::VirtualFile& small = pc().disk.Add("A.PAL", std::string(48, 'x'));
  small.date = 21 << 9 | 12 << 5 | 31;
  small.time = 23 << 11 | 59 << 5 | 29;
  virtual_pc::VirtualFile& large = pc().disk.Add("LONGER.PAL", std::string(70000, 'x'));
  large.date = 0 << 9 | 1 << 5 | 1;
  large.time = 0;

  PickFileDetails = true;
  ASSERT_FALSE(Pick({}));
  // A blank, the name column (10), two blanks, the size (5 digits), two blanks, the date,
  // two blanks, the time, a blank: 38 columns inside, the right frame at column 69.
  EXPECT_EQ(Row(6, 38), " A.PAL          48  2001-12-31  23:59 ");
  EXPECT_EQ(Row(7, 38), " LONGER.PAL  70000  1980-01-01  00:00 ");
  EXPECT_EQ(pc().CharAt(5, 69), 0xBF);

  PickFileDetails = false;
  ASSERT_FALSE(Pick({}));
  EXPECT_EQ(Row(7, 12), " LONGER.PAL ");
  EXPECT_EQ(pc().CharAt(5, 43), 0xBF);

  PickFileDetails = true;
  virtual_pc::Run(KitInit);
  EXPECT_FALSE(PickFileDetails) << "the kit starts with details off";
}

// 600 names of the longest DOS kind, in an order that is neither sorted nor reversed.
TEST_F(FilePickerTest, HoldsTheFiveHundredThatSortFirst) {
  for (int i = 0; i < 600; ++i) pc().disk.Add(Numbered("F%07d.PAL", (i * 7) % 600), "");
  PickWrapAlways = false;
  std::vector<platform::Keystroke> ten_pages(10, keys::kPgDn);
  ten_pages.push_back(keys::kEnter);
  EXPECT_EQ(PickedWith({keys::kEnd, keys::kEnter}), "C:\\F0000499.PAL");
  EXPECT_EQ(PickedWith({keys::kEnd, keys::kUp, keys::kEnter}), "C:\\F0000498.PAL");
  EXPECT_EQ(PickedWith(ten_pages), "C:\\F0000160.PAL");
  EXPECT_EQ(PickedWith({keys::kEnter}), "C:\\F0000000.PAL");
}

// Names as long as a POSIX system allows fill the pool before 500; the list still keeps a
// run of names from the first in sort order, whole.
TEST_F(FilePickerTest, LongNamesKeepTheFirstInSortOrder) {
  const std::string tail(60, 'x');
  for (int i = 299; i >= 0; --i) pc().disk.Add(Numbered("L%03d", i) + tail + ".PAL", "");
  EXPECT_EQ(PickedWith({keys::kEnter}), "C:\\L000" + tail + ".PAL");
  std::string last = PickedWith({keys::kEnd, keys::kEnter});
  ASSERT_EQ(last.size(), 3 + 4 + tail.size() + 4) << last;
  int kept = std::stoi(last.substr(4, 3)) + 1;
  EXPECT_GT(kept, 100);
  EXPECT_LT(kept, 300);
  EXPECT_EQ(PickedWith({keys::kEnd, keys::kUp, keys::kEnter}),
            "C:\\" + Numbered("L%03d", kept - 2) + tail + ".PAL");
}

TEST_F(FilePickerTest, NoMatchingFileGivesCodeTwoAndShowsNothing) {
  AddFiles({"NOTES.TXT", "PAL.BAK"});
  pc().disk.Add("DIR.PAL", "").directory = true;
  virtual_pc::Run([] { FillAt(2000, '#', 1, 1, 0x1E); });
  std::vector<platform::Cell> before(&pc().screen[0][0], &pc().screen[0][0] + 2000);
  ASSERT_TRUE(Pick({}));
  EXPECT_EQ(call.code, kPickFileNoMatch);
  EXPECT_EQ(call.name, "") << "the name is emptied first";
  std::vector<platform::Cell> after(&pc().screen[0][0], &pc().screen[0][0] + 2000);
  EXPECT_TRUE(before == after);
}

// However deep the directory, every file is listed: with its full path where that fits 255
// characters (250 + "A.PAL"), else by its name alone, in the current directory.
TEST_F(FilePickerTest, FilesWhosePathWouldNotFitAreHandedBackByTheirNameAlone) {
  pc().disk.current_directory = std::string(249, 'D') + "\\";
  AddFiles({"A.PAL", "AB.PAL"});
  EXPECT_EQ(PickedWith({keys::kEnter}), pc().disk.current_directory + "A.PAL");
  EXPECT_EQ(PickedWith({keys::kEnd, keys::kEnter}), "AB.PAL");
  // A directory that a string cannot name at all.
  pc().disk.current_directory = std::string(300, 'D') + "\\";
  EXPECT_EQ(PickedWith({keys::kEnter}), "A.PAL");
}

TEST_F(FilePickerTest, DetailsBesideANameThatFillsAStringStillEnd) {
  // In "/" a 254-byte name still makes a path, as on Linux; its details do not fit.
  pc().disk.current_directory = "/";
  std::string name = std::string(250, 'N') + ".PAL";
  pc().disk.Add(name, "");
  PickFileDetails = true;
  EXPECT_EQ(PickedWith({keys::kEnter}), "/" + name);
}

TEST_F(FilePickerTest, AListThatCannotBeShownGivesAFailureCode) {
  AddFiles({"A.PAL"});
  struct Case {
    const char* why;
    int left, top, bottom, columns;
  };
  const Case cases[] = {
      {"no room for a frame and a row", 30, 5, 6, 1},
      {"below the screen", 30, 20, 26, 1},
      {"no column inside the frame", 79, 5, 22, 1},
      {"more than one column", 30, 5, 22, 2},
  };
  for (const Case& c : cases) {
    call.left = c.left;
    call.top = c.top;
    call.bottom = c.bottom;
    call.columns = c.columns;
    ASSERT_TRUE(Pick({})) << c.why;
    EXPECT_EQ(call.code, kPickFileNoWindow) << c.why;
    EXPECT_EQ(call.name, "") << c.why;
  }
  call = Call{};

  // As many windows as the kit keeps open at once.
  static int code;
  virtual_pc::Run([] {
    WinHandle window;
    while (WinOpen(window, 1, 1, 3, 3, true, true, true, 0x07, 0x07, 0x07, "")) {
    }
    CallPickFile();
    code = call.code;
  });
  EXPECT_EQ(code, kPickFileNoWindow);
}

TEST_F(FilePickerTest, FileExistsWhenItOpensForReadingAndWriting) {
  pc().disk.current_directory = "C:\\PAL\\";
  AddFiles({"THERE.PAL"});
  pc().disk.Add("LOCKED.PAL", "").read_only = true;
  pc().disk.Add("DIR.PAL", "").directory = true;
  struct Case {
    const char* name;
    bool exists;
  };
  const Case cases[] = {
      {"THERE.PAL", true},  {"there.pal", true},  {"C:\\PAL\\THERE.PAL", true},
      {"LOCKED.PAL", false}, {"DIR.PAL", false},  {"MISSING.PAL", false},
      {"A:THERE.PAL", false}, {"", false},
  };
  static const char* name;
  static bool exists;
  for (const Case& c : cases) {
    name = c.name;
    pc().calls.clear();
    virtual_pc::Run([] { exists = FileExists(name); });
    EXPECT_EQ(exists, c.exists) << c.name;
    std::vector<std::string> files = CallsNamed({"OpenFile", "CloseFile"});
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files[0], std::string("OpenFile ") + c.name + " 2");
    EXPECT_EQ(files.size(), c.exists ? 2u : 1u) << "what was opened is closed again";
  }
}

}  // namespace
