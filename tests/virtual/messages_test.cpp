// Frame styles, tones and the message windows, on the virtual PC.
#include "core/messages.h"
#include "editor/main_screen.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "virtual_fixture.h"

namespace {

class MessagesTest : public VirtualPcTest {
 protected:  // The screen while the window waits for its key.
  virtual_pc::RunResult ShowAndStop(void (*body)()) { return OverMainScreen(body, {}); }

};

TEST_F(MessagesTest, ErrorWindowLayout) {
  ShowAndStop([] { ErrorWindow(" Unable to create file X.PAL"); });
  // Double top and bottom lines, single sides, all in bright white on red.
  EXPECT_EQ(pc().TextAt(10, 10, 4), "\xD5\xCD\xCD\xCD");
  EXPECT_EQ(pc().TextAt(10, 36, 7), " ERROR ");
  EXPECT_EQ(pc().CharAt(10, 69), 0xB8);
  EXPECT_EQ(pc().CharAt(14, 10), 0xD4);
  EXPECT_EQ(pc().CharAt(14, 69), 0xBE);
  EXPECT_EQ(pc().CharAt(12, 10), 0xB3);
  EXPECT_EQ(pc().CharAt(12, 69), 0xB3);
  // 28 characters centred in columns 11..68: (11 + 68 + 1) / 2 - 14 = 26.
  EXPECT_EQ(pc().TextAt(12, 26, 28), " Unable to create file X.PAL");
  EXPECT_EQ(pc().CharAt(12, 25), ' ');
  for (int row = 10; row <= 14; ++row) {
    for (int column = 10; column <= 69; ++column) ASSERT_EQ(pc().AttrAt(row, column), 0x4F);
  }
  EXPECT_EQ(pc().AttrAt(9, 10), 0x07) << "nothing outside the window";
}

TEST_F(MessagesTest, ErrorWindowBeepsWaitsClosesAndFlushes) {
  struct Case {
    const char* name;
    std::vector<platform::Keystroke> typed;
  };
  // An extended key is one press: both of its codes are consumed.
  const Case cases[] = {{"ordinary key", {keys::Char('x')}}, {"extended key", {keys::kF1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    virtual_pc::RunResult result = OverMainScreen([] { ErrorWindow("disk full"); }, c.typed);
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(pc().calls, (std::vector<std::string>{"SpeakerOn 200", "Delay 200", "SpeakerOff",
                                                    "ReadKey", "FlushKeyboard"}));
    EXPECT_TRUE(MainScreenIntact());
  }
}

TEST_F(MessagesTest, KeysTypedWhileAWindowIsUpAreDiscarded) {
  pc().arrivals.push_back({keys::kEnter, keys::Char('a'), keys::kF10});
  virtual_pc::Run([] {
    KitInit();
    ErrorWindow("x");
  });
  EXPECT_TRUE(pc().type_ahead.empty());
}

TEST_F(MessagesTest, EmptyAndOverlongMessages) {
  ShowAndStop([] { ErrorWindow(""); });
  EXPECT_EQ(pc().TextAt(12, 11, 58), std::string(58, ' '));
  EXPECT_EQ(CallsNamed({"Speaker"}).size(), 2u);

  SetUp();
  ShowAndStop([] {
    ErrorWindow(" Unable to open /home/someone/with/a/rather/long/path/to/the/palettes/DUSK.PAL");
  });
  // Kept inside the frame, with the end that names the file.
  EXPECT_EQ(pc().TextAt(12, 11, 58), "e/someone/with/a/rather/long/path/to/the/palettes/DUSK.PAL");
  EXPECT_EQ(pc().CharAt(12, 69), 0xB3);
}

TEST_F(MessagesTest, NoPaletteFilesWindow) {
  ShowAndStop(NoPaletteFilesWindow);
  EXPECT_EQ(pc().TextAt(12, 23, 3), "\xDA\xC4\xC4");
  EXPECT_EQ(pc().TextAt(12, 36, 6), std::string(6, '\xC4')) << "no header";
  EXPECT_EQ(pc().TextAt(14, 27, 24), "Palette files not found.");
  EXPECT_EQ(pc().TextAt(14, 24, 3), "   ");
  EXPECT_EQ(pc().CharAt(16, 55), 0xD9);
  EXPECT_EQ(pc().AttrAt(14, 27), 0x70);
  EXPECT_EQ(pc().AttrAt(16, 55), 0x70);

  SetUp();
  OverMainScreen(NoPaletteFilesWindow, {keys::kDel});
  EXPECT_EQ(pc().calls, (std::vector<std::string>{"SpeakerOn 200", "Delay 200", "SpeakerOff",
                                                  "ReadKey", "FlushKeyboard"}));
  EXPECT_TRUE(MainScreenIntact());
}

TEST_F(MessagesTest, BeepPlaysOnlyItsThreeTones) {
  struct Case {
    uint8_t tone;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {0, {}},
      {1, {"SpeakerOn 1000", "Delay 100", "SpeakerOff"}},
      {2, {"SpeakerOn 500", "Delay 100", "SpeakerOff"}},
      {3, {"SpeakerOn 200", "Delay 200", "SpeakerOff"}},
      {4, {}},
  };
  static uint8_t tone;
  for (const Case& c : cases) {
    SetUp();
    tone = c.tone;
    virtual_pc::Run([] { Beep(tone); });
    EXPECT_EQ(pc().calls, c.calls) << "tone " << int(c.tone);
  }
}

TEST_F(MessagesTest, FrameStylesAndTheirCharacters) {
  struct Case {
    int16_t before, style;
    const char* top;  // upper-left, horizontal, upper-right
    uint8_t vertical, lower_left, lower_right;
  };
  const Case cases[] = {
      {1, 1, "\xDA\xC4\xBF", 0xB3, 0xC0, 0xD9},
      {1, 2, "\xD5\xCD\xB8", 0xB3, 0xD4, 0xBE},
      {1, 3, "\xC9\xCD\xBB", 0xBA, 0xC8, 0xBC},
      // Unknown styles leave the characters the last style chose.
      {3, 0, "\xC9\xCD\xBB", 0xBA, 0xC8, 0xBC},
      {2, 4, "\xD5\xCD\xB8", 0xB3, 0xD4, 0xBE},
  };
  static Case current;
  for (const Case& c : cases) {
    SetUp();
    current = c;
    virtual_pc::Run([] {
      KitInit();
      SetFrameStyle(current.before);
      SetFrameStyle(current.style);
      WinHandle window;
      WinOpen(window, 1, 1, 3, 3, true, true, true, 0x07, 0x07, 0x07, "");
    });
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    EXPECT_EQ(pc().TextAt(1, 1, 3), c.top);
    EXPECT_EQ(pc().CharAt(2, 1), c.vertical);
    EXPECT_EQ(pc().CharAt(3, 1), c.lower_left);
    EXPECT_EQ(pc().CharAt(3, 3), c.lower_right);
  }
}

TEST_F(MessagesTest, WindowThatCannotOpenEndsTheProgram) {
  virtual_pc::RunResult result = virtual_pc::Run([] {
    KitInit();
    StartEditor();
    // Use up the save-under pool with full-screen windows, then ask for a message.
    WinHandle window;
    while (WinOpen(window, 1, 1, 80, 25, true, true, true, 0x1F, 0x1F, 0x1F, "")) {
    }
    ErrorWindow("never shown");
  });
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(pc().TextAt(1, 1, 41), "Insufficient Memory - Program terminated.");
  EXPECT_EQ(pc().TextAt(1, 42, 39), std::string(39, ' '));
  for (int row = 2; row <= 25; ++row) ASSERT_EQ(pc().TextAt(row, 1, 80), std::string(80, ' '));
  EXPECT_EQ(pc().cursor_row, 1);
  EXPECT_EQ(pc().cursor_column, 0);
  EXPECT_FALSE(pc().CursorHidden());
  EXPECT_TRUE(pc().vga.blinking);
  EXPECT_TRUE(CallsNamed({"Speaker"}).empty()) << "no error window was shown";
}

// Every key that opens a window, with the save-under pool left too small for it: the
// program ends through the memory exit. The pick lists fail first and then the larger
// window that would report it.
TEST_F(MessagesTest, EveryWindowThatCannotOpenEndsTheProgram) {
  using platform::Keystroke;
  struct Case {
    const char* name;
    std::vector<Keystroke> typed;
    int free_cells;       // what the pool has left when the keys come: 96 or 200
    bool palette_file;    // AB.PAL there already
    const char* reached;  // a call that shows how far the command got, or nullptr
  };
  const Keystroke kF2 = keys::Extended(0x3C), kF3 = keys::Extended(0x3D),
                  kF4 = keys::Extended(0x3E), kF8 = keys::Extended(0x42),
                  kF9 = keys::Extended(0x43), kAltS = keys::Extended(0x1F),
                  kAltC = keys::Extended(0x2E);
  const std::vector<Keystroke> kName = {keys::Char('a'), keys::Char('b'), keys::kEnter};
  const Case cases[] = {
      {"help", {keys::kF1}, 96, false, nullptr},
      {"ASCII chart", {kF9}, 96, false, nullptr},
      {"colour chart", {kAltC}, 96, false, nullptr},
      {"grey palettes, then the error window", {kF8}, 96, false, nullptr},
      {"save dialog F2", {kF2}, 96, false, nullptr},
      {"save dialog F3", {kF3}, 96, false, nullptr},
      {"save dialog Alt-S", {kAltS}, 96, false, nullptr},
      {"file picker, then the not-found window", {kF4}, 96, true, nullptr},
      // Room for the dialog (33 × 5 cells) but not for the question (60 × 5), which
      // sounds its tone just before it opens.
      {"overwrite question", std::vector<Keystroke>{kF2} + kName, 200, true, "SpeakerOn 500"},
  };
  static_assert(kWindowPoolCells == 2 * 2000 + 96, "the fillers below are cut to this pool");
  static int free_cells;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.palette_file) pc().disk.Add("AB.PAL", std::string(48, '\x2D'));
    free_cells = c.free_cells;
    TypeKeys(c.typed);
    virtual_pc::RunResult result = virtual_pc::Run([] {
      KitInit();
      StartEditor();
      // Two windows that leave exactly free_cells of the pool.
      WinHandle filler;
      WinOpen(filler, 1, 1, 80, 25, false, false, true, 0x07, 0x07, 0x07, "");
      bool filled = free_cells == 96
                        ? WinOpen(filler, 1, 1, 80, 25, false, false, true, 0x07, 0x07, 0x07, "")
                        : WinOpen(filler, 1, 1, 79, 24, false, false, true, 0x07, 0x07, 0x07, "");
      if (filled) MainLoop();
    });
    ASSERT_TRUE(result.exited) << "the filler windows did not open";
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(pc().TextAt(1, 1, 41), "Insufficient Memory - Program terminated.");
    if (c.reached != nullptr) {
      EXPECT_EQ(CallsNamed({c.reached}).size(), 1u) << "it got as far as " << c.reached;
    }
  }
}

}  // namespace
