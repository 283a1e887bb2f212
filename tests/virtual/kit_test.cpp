// The text-screen kit on the virtual PC: writes, windows, the console and the strings.
#include "kit/keyboard.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/windows.h"
#include "virtual_fixture.h"

namespace {

// Runs kit calls inside virtual_pc::Run, then reads the resulting cells, attributes and cursor
// back through pc(). SetUp runs KitInit after the base set-up, so a fixture test starts with the
// kit freshly initialised. The lambdas capture nothing, so values that must outlive a run, or pass
// from one run to the next, sit in static locals. Rows and columns given to the kit and to TextAt
// count from 1, while cursor_row and cursor_column count from 0.
class KitTest : public VirtualPcTest {
 protected:
  void SetUp() override {
    VirtualPcTest::SetUp();
    virtual_pc::Run(KitInit);
  }
};

TEST(KitStrings, Operations) {
  struct Case {
    ShortStr got;
    const char* want;
  };
  // -2147483647 - 1 spells the smallest 32-bit value without a literal that overflows int. The
  // padding width is a minimum, so "abcde" padded to 4 stays five long. Trim drops the control
  // code \x01 along with the blanks.
  const Case cases[] = {
      {HexByte(0x00), "00"},
      {HexByte(0xAF), "AF"},
      {LongToStr(0), "0"},
      {LongToStr(63), "63"},
      {LongToStr(-2147483647 - 1), "-2147483648"},
      {RepeatChar('x', 3), "xxx"},
      {RepeatChar('x', 0), ""},
      {PadRight("ab", 4), "ab  "},
      {PadRight("abcde", 4), "abcde"},
      {PadLeftWith("7", 3, '0'), "007"},
      {PadLeftWith("1234", 3, '0'), "1234"},
      {TrimRight("  a b  "), "  a b"},
      {Trim("\t \x01 a b \r\n"), "a b"},
      {Trim("   "), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Str(c.got), c.want);
  EXPECT_EQ(RepeatChar('x', 300).Length(), 255);
  // 250 + 10 would be 260, so just the first five digits fit.
  ShortStr long_text = RepeatChar('a', 250);
  long_text += "0123456789";
  EXPECT_EQ(long_text.Length(), 255) << "appending keeps the first 255 bytes";
}

TEST_F(KitTest, AbsoluteWritesRunOnIntoTheNextRowAndStopAtTheScreenEnd) {
  virtual_pc::Run([] {
    // Columns 79 and 80 take "ab"; "cd" runs on into row 2, columns 1 and 2.
    WriteAt("abcd", 1, 79, 0x1E);
    FillAt(5, '*', 25, 78, 0x2F);  // the last two would lie past the screen
    // Two cells from column 80 are (1, 80) and (2, 1), so the attribute run crosses the row end as
    // the text did.
    SetAttrAt(2, 1, 80, 0x4F);
  });
  EXPECT_EQ(pc().TextAt(1, 79, 2), "ab");
  EXPECT_EQ(pc().TextAt(2, 1, 2), "cd");
  EXPECT_EQ(pc().AttrAt(1, 80), 0x4F);
  EXPECT_EQ(pc().AttrAt(2, 1), 0x4F);
  EXPECT_EQ(pc().CharAt(2, 1), 'c') << "SetAttrAt keeps the characters";
  EXPECT_EQ(pc().TextAt(25, 78, 3), "***");
  EXPECT_EQ(pc().cursor_row, 0) << "absolute writes leave the cursor alone";
  EXPECT_EQ(pc().cursor_column, 0);
}

TEST_F(KitTest, FlexAtSwitchesAttributesWithoutTakingCells) {
  virtual_pc::Run([] {
    static const uint8_t attrs[4] = {0x01, 0x02, 0x03, 0x04};
    // The literal is broken after each code because b, c, d and e are hex digits and would
    // otherwise be read as part of the escape.
    FlexAt("a\x01" "b\x02" "c\x03" "d\x01" "e", 5, 10, attrs);
  });
  EXPECT_EQ(pc().TextAt(5, 10, 6), "abcde ");
  // Text starts in attrs[0], and code n switches to attrs[n]. The last code is 1 again, so "e"
  // gets attrs[1], 0x02.
  const uint8_t want[5] = {0x01, 0x02, 0x03, 0x04, 0x02};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pc().AttrAt(5, 10 + i), want[i]);
}

TEST_F(KitTest, WindowSavesAndRestoresEverythingItCovers) {
  virtual_pc::Run([] {
    WriteAt("under the window", 5, 5, 0x1A);
    // MoveCursor takes the column first, unlike WriteAt. The cursor and CurrentAttr get unusual
    // values so that restoring them can be told from resetting them.
    MoveCursor(7, 3);
    CurrentAttr = 0x5E;
  });
  std::vector<platform::Cell> before = Screen();
  // Static because one run opens the window and a later one closes it.
  static WinHandle window;
  virtual_pc::Run([] {
    WinOpen(window, 4, 4, 30, 8, true, true, true, 0x30, 0x3F, 0x3E, " Head ");
  });
  // Header centred on the top line: 4 + (27 - 6) / 2 = 14.
  EXPECT_EQ(pc().TextAt(4, 14, 6), " Head ");
  EXPECT_EQ(pc().AttrAt(4, 14), 0x3E);
  EXPECT_EQ(pc().AttrAt(4, 13), 0x3F);
  EXPECT_EQ(pc().TextAt(5, 5, 25), std::string(25, ' '));
  EXPECT_EQ(pc().AttrAt(5, 5), 0x30);
  EXPECT_EQ(CurrentAttr, 0x30);
  // The frame takes one cell on each side, so 4..30 by 4..8 leaves columns 5..29 and rows 5..7.
  EXPECT_EQ(text_window.left, 5);
  EXPECT_EQ(text_window.bottom, 7);
  EXPECT_EQ(pc().cursor_row, 4) << "the cursor goes to the inside's top-left corner";

  virtual_pc::Run([] {
    WriteInWin("inside", 2, 3, 0x31);
    WriteCentered("mid", 3, 0x31);
    WinClose(window);
  });
  EXPECT_EQ(window, kNoWindow);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(CurrentAttr, 0x5E);
  EXPECT_EQ(text_window.left, 1);
  EXPECT_EQ(text_window.right, 80);
  // Column 7, row 3 from before the window opened, counted from 0.
  EXPECT_EQ(pc().cursor_row, 2);
  EXPECT_EQ(pc().cursor_column, 6);
}

TEST_F(KitTest, WindowRelativeWritesCountFromTheInside) {
  virtual_pc::Run([] {
    WinHandle window;
    WinOpen(window, 10, 10, 69, 14, true, true, true, 0x4F, 0x4F, 0x4F, "");
    WriteInWin("x", 1, 1, 0x4F);
    WriteCentered("abcd", 2, 0x4F);  // (11 + 68 + 1) / 2 - 2 = 38
    WriteCentered("abc", 3, 0x4F);   // 40 - 1 = 39
  });
  EXPECT_EQ(pc().CharAt(11, 11), 'x');
  EXPECT_EQ(pc().TextAt(12, 38, 4), "abcd");
  EXPECT_EQ(pc().TextAt(13, 39, 3), "abc");
}

TEST_F(KitTest, StackedWindowsCloseInReverseOrder) {
  std::vector<platform::Cell> before = Screen();
  static std::vector<platform::Cell> middle;
  virtual_pc::Run([] {
    WinHandle outer, inner;
    WinOpen(outer, 1, 1, 40, 10, true, true, true, 0x1F, 0x1F, 0x1F, "outer");
    middle.assign(&virtual_pc::machine().screen[0][0], &virtual_pc::machine().screen[0][0] + 2000);
    WinOpen(inner, 20, 5, 60, 20, true, true, true, 0x2F, 0x2F, 0x2F, "inner");
    WinClose(inner);
  });
  EXPECT_EQ(Screen(), middle);
  virtual_pc::Run([] {
    // The first run's handle variables are gone, so the outer window is named by its number: the
    // first window opened has handle 0.
    WinHandle top = 0;
    WinClose(top);
  });
  EXPECT_EQ(Screen(), before);
}

TEST_F(KitTest, WindowPoolRunsOutAndRecovers) {
  static int opened;
  static bool reopened;
  virtual_pc::Run([] {
    // One variable serves each pass, so a single window is closed after the loop, and that must
    // make room for another full screen.
    WinHandle window;
    opened = 0;
    while (WinOpen(window, 1, 1, 80, 25, true, true, true, 0x07, 0x07, 0x07, "")) ++opened;
    WinClose(window);
    reopened = WinOpen(window, 1, 1, 80, 25, true, true, true, 0x07, 0x07, 0x07, "");
  });
  // A full-screen window needs 80 * 25 = 2000 cells, and a remainder too small for one more is
  // left unused.
  EXPECT_EQ(opened, kWindowPoolCells / 2000);
  EXPECT_TRUE(reopened) << "closing gives the memory back";

  static int small;
  virtual_pc::Run([] {
    // Starts the pool afresh; the windows left open above would otherwise still fill it.
    KitInit();
    WinHandle window;
    small = 0;
    while (WinOpen(window, 1, 1, 3, 3, true, true, true, 0x07, 0x07, 0x07, "")) ++small;
  });
  // Windows of 3 by 3 cover nine cells each, so the limit on open windows is reached before the
  // cells run out.
  EXPECT_EQ(small, kMaxOpenWindows);
}

TEST_F(KitTest, WindowOffTheScreenIsRefused) {
  struct Case {
    int left, top, right, bottom;
  };
  // Each rectangle breaks one rule: left 0, top 0, right 81, bottom 26, right before left, bottom
  // above top.
  static const Case cases[] = {{0, 1, 10, 5}, {1, 0, 10, 5}, {70, 1, 81, 5},
                               {1, 20, 10, 26}, {10, 5, 9, 8}, {10, 5, 20, 4}};
  static bool opened[6];
  virtual_pc::Run([] {
    for (int i = 0; i < 6; ++i) {
      WinHandle window;
      const Case& c = cases[i];
      opened[i] = WinOpen(window, c.left, c.top, c.right, c.bottom, true, true, true, 0x1F, 0x1F,
                          0x1F, "");
    }
  });
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(opened[i]) << i;
  EXPECT_EQ(pc().screen[0][0], platform::MakeCell(' ', 0x07)) << "nothing drawn";
}

TEST_F(KitTest, ConsoleWrapsAndScrollsInsideTheTextWindow) {
  virtual_pc::Run([] {
    CurrentAttr = 0x1F;
    SetTextWindow(11, 3, 15, 4);  // five columns, two rows
    WriteConsole("abcdefg");
    // A backspace moves the cursor without erasing. Two of them lead back to column 11, where "z"
    // replaces "x" and "y" stays.
    WriteConsole("\r\nxy\b\bz");
  });
  // "abcde" on row 3, "fg" then a line end scrolls it up; "zy" written over "xy".
  EXPECT_EQ(pc().TextAt(3, 11, 5), "fg   ");
  EXPECT_EQ(pc().TextAt(4, 11, 5), "zy   ");
  EXPECT_EQ(pc().AttrAt(4, 15), 0x1F) << "the new row is blank in CurrentAttr";
  EXPECT_EQ(pc().CharAt(3, 10), ' ') << "nothing outside the window moves";
  EXPECT_EQ(pc().cursor_row, 3);
  EXPECT_EQ(pc().cursor_column, 11);
}

TEST_F(KitTest, GetKeyGivesExtendedKeysInTwoCalls) {
  TypeKeys({keys::Char('q'), keys::kF1});
  static uint8_t got[3];
  static bool waiting_between;
  virtual_pc::Run([] {
    got[0] = GetKey();
    got[1] = GetKey();
    // F1 was the last key typed, so a true answer here can come only from its second half.
    waiting_between = KeyWaiting();
    got[2] = GetKey();
  });
  EXPECT_EQ(got[0], 'q');
  EXPECT_EQ(got[1], 0);
  EXPECT_TRUE(waiting_between) << "the scan code is still to come";
  EXPECT_EQ(got[2], 0x3B);
}

TEST_F(KitTest, CursorShapes) {
  virtual_pc::Run(HideCursor);
  EXPECT_TRUE(pc().CursorHidden());
  virtual_pc::Run(NormalCursor);
  EXPECT_EQ(pc().cursor_start_line, 0x06);
  EXPECT_EQ(pc().cursor_end_line, 0x07);
}

}  // namespace
