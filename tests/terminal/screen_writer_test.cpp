// What the screen writer sends, read back by a real terminal emulator (libvterm).
#include "platform/terminal/screen_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>

#include "platform/terminal/ansi_colors.h"
#include "platform/terminal/cp437.h"

namespace {

using platform::MakeCell;

// An 80×25 libvterm screen fed the writer's output.
class Emulator {
 public:
  Emulator() : vt_(vterm_new(25, 80)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  VTermScreenCell Cell(int row, int column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }
  VTermPos Cursor() {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// The ANSI slot a VGA attribute's foreground and background show in, with blinking off.
void ExpectCellShows(Emulator& emulator, int row, int column, platform::Cell cell) {
  VTermScreenCell shown = emulator.Cell(row, column);
  uint8_t attr = platform::CellAttribute(cell);
  SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
  ASSERT_EQ(shown.chars[0], term::Cp437ToUnicode(platform::CellCharacter(cell)));
  ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&shown.fg));
  ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&shown.bg));
  ASSERT_EQ(shown.fg.indexed.idx, term::AnsiSlot(attr & 15));
  ASSERT_EQ(shown.bg.indexed.idx, term::AnsiSlot((attr >> 4) & 15));
  ASSERT_FALSE(shown.attrs.bold) << "bright colours never come as bold";
  ASSERT_FALSE(shown.attrs.blink);
}

class ScreenWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vga_.Reset();
    vga_.blinking = false;
    for (auto& row : cells_) {
      for (auto& cell : row) cell = MakeCell(' ', 0x07);
    }
    for (int color = 0; color < 16; ++color) writer_.AssumePalette(color, vga_.ShownColor(color));
  }
  std::string Present(term::CursorView cursor = {0, 0, false}) {
    std::string out;
    writer_.Present(cells_, vga_, cursor, &out);
    emulator_.Feed(out);
    return out;
  }
  void ExpectEmulatorShowsCells() {
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        ExpectCellShows(emulator_, row, column, cells_[row][column]);
        if (HasFatalFailure()) return;
      }
    }
  }

  platform::VgaModel vga_;
  term::CellBuffer cells_;
  term::ScreenWriter writer_;
  Emulator emulator_;
};

TEST_F(ScreenWriterTest, EveryAttributeAndGlyphArrivesAsDrawn) {
  // All 256 characters in all 256 attributes, the bottom-right cell included; the emulator
  // has autowrap on, so a scroll from the last cell would show as a shifted picture.
  emulator_.Feed("\x1b[?7l");
  for (int i = 0; i < 2000; ++i) {
    cells_[i / 80][i % 80] = MakeCell(static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i));
  }
  Present();
  ExpectEmulatorShowsCells();
}

TEST_F(ScreenWriterTest, RandomEditsStayInStepWithTheEmulator) {
  emulator_.Feed("\x1b[?7l");
  std::mt19937 random(1234);
  Present();
  for (int round = 0; round < 200; ++round) {
    int changes = static_cast<int>(random() % 12);
    for (int i = 0; i < changes; ++i) {
      int row = static_cast<int>(random() % 25), column = static_cast<int>(random() % 80);
      cells_[row][column] = MakeCell(static_cast<uint8_t>(random()), static_cast<uint8_t>(random()));
    }
    Present();
  }
  ExpectEmulatorShowsCells();
}

TEST_F(ScreenWriterTest, SendsOnlyWhatChanged) {
  Present();
  EXPECT_EQ(Present(), "") << "nothing changed, nothing sent";
  cells_[15][69] = MakeCell(0xB2, 0x08);
  cells_[15][70] = MakeCell(0xDB, 0xFF);
  cells_[15][72] = MakeCell('1', 0x07);
  std::string out = Present();
  // Cursor moves only where the next cell is not adjacent, colours only where they change.
  EXPECT_EQ(out, "\x1b[16;70H\x1b[90m\xe2\x96\x93\x1b[97;107m\xe2\x96\x88\x1b[1C\x1b[37;40m1");
}

TEST_F(ScreenWriterTest, PaletteChangesSendOsc4ForTheChangedSlotOnly) {
  Present();
  vga_.WriteDac(20, 63, 21, 0);  // colour 6's DAC register: brown, which is ANSI slot 3
  EXPECT_EQ(Present(), "\x1b]4;3;rgb:ff/55/00\a");
  vga_.WritePaletteRegister(1, 20);  // colour 1 (ANSI slot 4) now shows the same register
  EXPECT_EQ(Present(), "\x1b]4;4;rgb:ff/55/00\a");
  EXPECT_EQ(Present(), "");
}

TEST_F(ScreenWriterTest, BlinkingTurnsBit7IntoSgr5) {
  cells_[0][0] = MakeCell('A', 0x9E);
  Present();
  VTermScreenCell bright = emulator_.Cell(0, 0);
  EXPECT_EQ(bright.bg.indexed.idx, term::AnsiSlot(9));
  EXPECT_FALSE(bright.attrs.blink);
  vga_.blinking = true;
  Present();
  VTermScreenCell blinking = emulator_.Cell(0, 0);
  EXPECT_EQ(blinking.bg.indexed.idx, term::AnsiSlot(1));
  EXPECT_TRUE(blinking.attrs.blink);
  EXPECT_FALSE(emulator_.Cell(0, 1).attrs.blink) << "no blink on cells without bit 7";
}

TEST_F(ScreenWriterTest, CursorAndRestore) {
  Present(term::CursorView{4, 9, true});
  EXPECT_EQ(emulator_.Cursor().row, 4);
  EXPECT_EQ(emulator_.Cursor().col, 9);
  Present(term::CursorView{4, 20, true});  // along the same row, as a line editor moves it
  EXPECT_EQ(emulator_.Cursor().col, 20);
  cells_[4][21] = MakeCell('x', 0x07);  // drawing moves the terminal's cursor; it comes back
  Present(term::CursorView{4, 20, true});
  EXPECT_EQ(emulator_.Cursor().col, 20);
  std::string restore;
  term::ScreenWriter::AppendRestore(term::CursorView{1, 0, true}, &restore);
  EXPECT_EQ(restore, "\x1b[0m\x1b[?7h\x1b[2;1H\x1b[?25h");
}

// A writer in `mode` over the default palette, with its first frame already sent.
class ColorModeTest : public ::testing::Test {
 protected:
  void Start(term::ColorMode mode) {
    writer_.SetMode(mode);
    vga_.Reset();
    vga_.blinking = false;
    for (auto& row : cells_) {
      for (auto& cell : row) cell = MakeCell(' ', 0x07);
    }
    cells_[3][4] = MakeCell('A', 0x1E);  // yellow on blue
    cells_[3][5] = MakeCell('B', 0x9F);  // white on bright blue
    cells_[9][9] = MakeCell('C', 0x07);
    first_frame_ = Present();
  }
  std::string Present() {
    std::string out;
    writer_.Present(cells_, vga_, term::CursorView{0, 0, false}, &out);
    emulator_.Feed(out);
    return out;
  }

  platform::VgaModel vga_;
  term::CellBuffer cells_;
  term::ScreenWriter writer_;
  Emulator emulator_;
  std::string first_frame_;
};

TEST_F(ColorModeTest, TrueColorCellsCarryTheirColourAndRepaintWhenItChanges) {
  Start(term::ColorMode::kTrueColor);
  VTermScreenCell a = emulator_.Cell(3, 4);
  ASSERT_TRUE(VTERM_COLOR_IS_RGB(&a.fg));
  EXPECT_EQ(a.fg.rgb.red, 0xFF);
  EXPECT_EQ(a.fg.rgb.green, 0xFF);
  EXPECT_EQ(a.fg.rgb.blue, 0x55);
  EXPECT_EQ(a.bg.rgb.blue, 0xAA);
  VTermScreenCell b = emulator_.Cell(3, 5);
  EXPECT_EQ(b.bg.rgb.red, 0x55) << "bit 7 is the bright background";
  EXPECT_EQ(b.bg.rgb.blue, 0xFF);
  EXPECT_EQ(first_frame_.find("\x1b]"), std::string::npos) << "no palette sequences";

  vga_.WriteDac(1, 10, 20, 30);  // blue, the background of the first cell only
  std::string out = Present();
  VTermScreenCell recolored = emulator_.Cell(3, 4);
  EXPECT_EQ(recolored.bg.rgb.red, term::Scale6To8(10));
  EXPECT_EQ(recolored.bg.rgb.green, term::Scale6To8(20));
  EXPECT_EQ(recolored.bg.rgb.blue, term::Scale6To8(30));
  EXPECT_EQ(out.find('C'), std::string::npos) << "cells of other colours are not sent again";
  EXPECT_NE(out.find('A'), std::string::npos);
  EXPECT_EQ(Present(), "");
}

TEST_F(ColorModeTest, Color256UsesTheNearestOfTheCubeAndGreys) {
  Start(term::ColorMode::kColor256);
  VTermScreenCell a = emulator_.Cell(3, 4);
  EXPECT_NE(first_frame_.find("38;5;227"), std::string::npos) << "yellow";
  EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&a.fg));
  struct Case {
    platform::Rgb6 color;
    int index;
  };
  const Case cases[] = {
      {{0, 0, 0}, 16}, {{63, 63, 63}, 231}, {{63, 0, 0}, 196}, {{21, 21, 21}, 240},
      {{0, 0, 42}, 19}, {{42, 42, 42}, 248},
  };
  for (const Case& c : cases) EXPECT_EQ(term::Nearest256(c.color), c.index);
}

TEST_F(ColorModeTest, ConsoleSetsItsPaletteByEscapeAndShowsBrightBackgroundsByBlink) {
  Start(term::ColorMode::kConsoleEscape);
  EXPECT_NE(first_frame_.find("\x1b]P4"), std::string::npos);
  VTermScreenCell b = emulator_.Cell(3, 5);
  EXPECT_EQ(b.bg.indexed.idx, term::AnsiSlot(1));
  EXPECT_TRUE(b.attrs.blink) << "the console has no SGR 100..107";
  EXPECT_FALSE(emulator_.Cell(3, 4).attrs.blink);

  vga_.WriteDac(20, 63, 21, 0);  // brown, ANSI slot 3
  EXPECT_EQ(Present(), "\x1b]P3ff5500");
  writer_.SetMode(term::ColorMode::kConsoleIoctl);
  vga_.WriteDac(20, 0, 0, 0);
  EXPECT_EQ(Present(), "") << "the caller sets the palette itself";
}

TEST(AnsiColors, SlotsExchangeRedAndBlue) {
  const int slots[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int color = 0; color < 16; ++color) {
    EXPECT_EQ(term::AnsiSlot(color), slots[color]);
    EXPECT_EQ(term::AnsiSlot(term::AnsiSlot(color)), color);
  }
}

TEST(AnsiColors, SixBitValuesSurviveTheTerminalsRoundTrip) {
  EXPECT_EQ(term::Scale6To8(21), 0x55);
  EXPECT_EQ(term::Scale6To8(42), 0xAA);
  EXPECT_EQ(term::Scale6To8(63), 0xFF);
  for (uint8_t value = 0; value < 64; ++value) {
    uint8_t eight = term::Scale6To8(value);
    EXPECT_EQ(term::ScaleHexTo6(eight, 2), value);
    EXPECT_EQ(term::ScaleHexTo6(eight * 257u, 4), value) << "xterm's 16-bit form";
  }
}

}  // namespace
