// The main screen and its editing keys, run on the virtual PC.
#include <string.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/palette.h"
#include "editor/main_screen.h"
#include "oklab_reference.h"
#include "virtual_fixture.h"

namespace {

using keys::Char;

// The screen after start-up, built piece by piece from the layout the editor promises.
class ExpectedScreen {
 public:
  // Starts from blanks in 0x07, so a cell that no later call writes is expected to be empty.
  ExpectedScreen() {
    for (auto& row : cells_) {
      for (auto& cell : row) cell = platform::MakeCell(' ', 0x07);
    }
  }
  // Takes rows and columns from 1. The cast keeps characters such as \xDB from turning negative
  // where char is signed. Nothing checks the column, so the text must end by column 80.
  void Write(int row, int column, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) {
      cells_[row - 1][column - 1 + i] = platform::MakeCell(static_cast<uint8_t>(text[i]), attr);
    }
  }
  // The corners are inclusive, so the line between them is right - left - 1 long: 77 cells for
  // columns 1 to 79. The inside is left as it was, which lets boxes and text be laid over each
  // other.
  void Box(int left, int top, int right, int bottom, uint8_t attr) {
    std::string line(static_cast<size_t>(right - left - 1), '\xC4');
    Write(top, left, "\xDA" + line + "\xBF", attr);
    Write(bottom, left, "\xC0" + line + "\xD9", attr);
    for (int row = top + 1; row < bottom; ++row) {
      Write(row, left, "\xB3", attr);
      Write(row, right, "\xB3", attr);
    }
  }
  platform::Cell At(int row, int column) const { return cells_[row - 1][column - 1]; }

 private:
  platform::Cell cells_[25][80];
};

// Later writes replace earlier ones, so the order counts: frames come before their contents, and
// the highlighted label comes after the plain one.
ExpectedScreen StartUpScreen() {
  ExpectedScreen screen;
  screen.Write(1, 1, "                TINTMASTERWORKS - VGA Palette Utility  v1.1", 0x0F);
  screen.Box(1, 2, 79, 25, 0x07);
  // Colour 0 is selected at start-up, so its markers stand above and below the first swatch,
  // columns 8 to 11.
  screen.Write(3, 8, "\xC4\xC4\xC4\xC4", 0x0F);
  screen.Write(7, 8, "\xC4\xC4\xC4\xC4", 0x0F);
  // Sixteen swatches of four cells each: colour i starts at column 8 + 4 * i, so colour 15 fills
  // columns 68 to 71.
  for (int i = 0; i < 16; ++i) {
    for (int row = 4; row <= 6; ++row) screen.Write(row, 8 + 4 * i, "\xDB\xDB\xDB\xDB", i);
  }
  screen.Write(8, 31, "Color (0) Black     ", 0x07);
  screen.Box(8, 9, 71, 14, 0x07);
  // The sample fills the inside of the box with solid blocks, so the attribute's foreground colour
  // is what shows. Here that is colour 0.
  for (int row = 10; row <= 13; ++row) screen.Write(row, 10, std::string(60, '\xDB'), 0x00);
  const char* labels[3] = {" R  ", " G  ", " B  "};
  for (int c = 0; c < 3; ++c) {
    int row = 16 + 2 * c;
    screen.Write(row, 4, labels[c], 0x07);
    // The bar has 64 cells, one for each value from 0 to 63, with 63 at the left. Value v has its
    // thumb at column 71 - v.
    screen.Write(row, 8, std::string(64, '\xB2'), 0x08);
    screen.Write(row, 71, "\xDB", 0xFF);  // colour 0 is black: every value 0
    screen.Write(row, 73, "0 ", 0x07);
  }
  // Red is the component selected at the start. The highlight covers three cells, and the label's
  // fourth keeps 0x07.
  screen.Write(16, 4, " R ", 0x4F);
  // The legend: key names and labels, each in its own attribute.
  struct Piece {
    int row, column;
    const char* text;
    uint8_t attr;
  };
  // Cells that no piece covers, such as row 23, column 19, keep the blank in 0x07.
  const Piece legend[] = {
      {23, 5, "F1", 0x0B},     {23, 7, "Help", 0x8F},     {23, 11, "  F2", 0x0B},
      {23, 15, "Save", 0x8F},  {23, 20, " F3", 0x0B},     {23, 23, ".COM", 0x8F},
      {23, 27, "  F4", 0x0B},  {23, 31, "Load", 0x8F},    {23, 35, "  F5", 0x0B},
      {23, 39, "Reset", 0x8F}, {23, 44, "  F6", 0x0B},    {23, 48, "ResetALL", 0x8F},
      {23, 56, "  F7", 0x0B},  {23, 60, "Default", 0x8F}, {23, 67, "  F10", 0x0B},
      {23, 72, "QUIT", 0x8F},  {24, 7, "F8", 0x0A},       {24, 9, " Select palettes", 0x07},
      {24, 25, "  F9", 0x0A},  {24, 29, " ASCII Chart", 0x07}, {24, 43, "AltC", 0x0A},
      {24, 47, " Color Chart", 0x07}, {24, 59, "  AltS", 0x0A}, {24, 65, " Save Code", 0x07},
  };
  for (const Piece& piece : legend) screen.Write(piece.row, piece.column, piece.text, piece.attr);
  return screen;
}

class MainScreenTest : public VirtualPcTest {
 protected:
  void ExpectScreen(const ExpectedScreen& expected) {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // ASSERT leaves the function at the first wrong cell, so one shifted line does not report
        // hundreds of failures.
        ASSERT_EQ(pc().screen[row - 1][column - 1], expected.At(row, column))
            << "row " << row << ", column " << column;
      }
    }
  }
  // Sets colour `color` of the BIOS palette to r, g, b before the program starts.
  void SetHardwareColor(int color, uint8_t r, uint8_t g, uint8_t b) {
    // Goes through the palette register because a colour's number need not be its DAC register:
    // colour 6 selects register 20. Call it after SetUp and before RunPaledit, which captures the
    // colours as it starts.
    pc().vga.dac[pc().vga.palette_register[color]] = platform::Rgb6{r, g, b};
  }
  std::string Number(int row) { return pc().TextAt(row, 73, 3); }
  // Finds the one cell in the thumb's attribute 0xFF, or gives 0 if there is none. The scan goes
  // on after a hit so that an old thumb left behind is noticed.
  int ThumbColumn(int row) {
    int found = 0;
    for (int column = 1; column <= 80; ++column) {
      if (pc().AttrAt(row, column) == 0xFF) {
        EXPECT_EQ(found, 0) << "two thumbs on row " << row;
        found = column;
      }
    }
    return found;
  }
};

TEST_F(MainScreenTest, StartUpDrawsTheLayoutCellByCell) {
  // With no keys to read, the run ends while the editor waits for one, so it counts as not exited.
  virtual_pc::RunResult result = RunPaledit({});
  EXPECT_FALSE(result.exited);
  ExpectScreen(StartUpScreen());
  EXPECT_TRUE(pc().CursorHidden());
  EXPECT_FALSE(pc().vga.blinking);
}

TEST_F(MainScreenTest, StartUpSequenceCallsTheHardwareInOrder) {
  pc().vga.video_display_data |= 0x08;  // another program switched palette loading off
  RunPaledit({});
  std::vector<std::string> expected = {"ReadVideoDisplayData", "EnableDefaultPaletteLoad",
                                       "SetBlinking 0", "FlushKeyboard"};
  // Each colour's register is read first, since its content says which DAC register to read next.
  // On an untouched machine that is default_dac_index[i].
  for (int i = 0; i < 16; ++i) {
    expected.push_back("GetPalReg " + std::to_string(i));
    expected.push_back("GetDac " + std::to_string(default_dac_index[i]));
  }
  expected.push_back("FlushKeyboard");
  // The main loop asking for its first key, which never comes.
  expected.push_back("ReadKey");
  EXPECT_EQ(pc().calls, expected);
}

TEST_F(MainScreenTest, CaptureRecordsWhatTheHardwareHolds) {
  // Palette register 6 pointed at DAC register 6 by another program, with its own colour.
  pc().vga.palette_register[6] = 6;
  pc().vga.dac[6] = platform::Rgb6{1, 2, 3};
  RunPaledit({});
  EXPECT_EQ(start_pal[6].dac_reg, 6);
  EXPECT_EQ(start_pal[6].r, 1);
  EXPECT_EQ(start_pal[6].g, 2);
  EXPECT_EQ(start_pal[6].b, 3);
  EXPECT_EQ(work_pal[6].dac_reg, 6);
  // An entry nobody touched is captured with its usual register, 57, and not with its own number.
  EXPECT_EQ(start_pal[9].dac_reg, 57);
  EXPECT_EQ(start_pal[9].b, 63);
}

TEST_F(MainScreenTest, LeftAndRightWrapAtTheEnds) {
  struct Case {
    uint8_t start;
    platform::Keystroke key;
    int value;
    int thumb;
  };
  // Left raises the value because 63 is at the left end of the bar. 63 goes round to 0 at column
  // 71, 0 goes round to 63 at column 8, and 10 lowered to 9 moves the thumb from 61 to 62.
  const Case cases[] = {
      {63, keys::kLeft, 0, 71}, {0, keys::kRight, 63, 8},
      {10, keys::kRight, 9, 62}, {9, keys::kLeft, 10, 61},
  };
  for (const Case& c : cases) {
    SetUp();
    SetHardwareColor(0, c.start, 0, 0);
    RunPaledit({c.key});
    SCOPED_TRACE(testing::Message() << "red " << int(c.start));
    EXPECT_EQ(work_pal[0].r, c.value);
    EXPECT_EQ(ThumbColumn(16), c.thumb);
    EXPECT_EQ(pc().vga.dac[0].red, c.value) << "the DAC follows at once";
    std::string digits = std::to_string(c.value);
    // Number reads three cells, so the digits are padded to match; this also catches a digit left
    // over from a longer number.
    EXPECT_EQ(Number(16), digits + std::string(3 - digits.size(), ' '));
    // screen counts from 0, so row 16 is index 15 and the old thumb's column, 71 - start, loses
    // one more.
    EXPECT_EQ(pc().screen[15][71 - c.start - 1], platform::MakeCell(0xB2, 0x08))
        << "the old thumb cell is bar again";
  }
}

TEST_F(MainScreenTest, EditingKeyWritesPaletteThenDacRegister) {
  // Six Dels move the selection from colour 0 to colour 6; Left then raises its red.
  RunPaledit({keys::kDel, keys::kDel, keys::kDel, keys::kDel, keys::kDel, keys::kDel, keys::kLeft});
  // Entry 6 selects DAC register 20 (brown: 42, 21, 0); red goes up by one.
  EXPECT_EQ(CallsFrom("SetPalReg"), (std::vector<std::string>{"SetPalReg 6 20",
                                                               "SetDac 20 43 21 0", "ReadKey"}));
  EXPECT_EQ(pc().vga.ShownColor(6), (platform::Rgb6{43, 21, 0}));
}

TEST_F(MainScreenTest, PageKeysMoveEachComponentOnItsOwn) {
  SetHardwareColor(0, 63, 10, 5);
  // PgUp adds one to all three components, and each wraps by itself: 63 becomes 0 while 10 and 5
  // become 11 and 6. The thumbs follow at 71 - value.
  RunPaledit({keys::kPgUp});
  EXPECT_EQ(work_pal[0].r, 0);
  EXPECT_EQ(work_pal[0].g, 11);
  EXPECT_EQ(work_pal[0].b, 6);
  EXPECT_EQ(ThumbColumn(16), 71);
  EXPECT_EQ(ThumbColumn(18), 60);
  EXPECT_EQ(ThumbColumn(20), 65);

  SetUp();
  SetHardwareColor(0, 0, 10, 63);
  // PgDn is the reverse: 0 wraps to 63 while 10 and 63 drop to 9 and 62.
  RunPaledit({keys::kPgDn});
  EXPECT_EQ(work_pal[0].r, 63);
  EXPECT_EQ(work_pal[0].g, 9);
  EXPECT_EQ(work_pal[0].b, 62);
  EXPECT_EQ(Number(16), "63 ");
  EXPECT_EQ(Number(18), "9  ");
}

TEST_F(MainScreenTest, UpAndDownWrapTheSelectedComponent) {
  struct Case {
    std::vector<platform::Keystroke> typed;
    int comp;
    uint8_t red_label, green_label, blue_label;
  };
  // Up from red wraps to blue, and three Downs come back to red. The selected label has its own
  // attribute, and the other two return to 0x07.
  const Case cases[] = {
      {{keys::kUp}, 2, 0x07, 0x07, 0x1F},
      {{keys::kDown}, 1, 0x07, 0x2F, 0x07},
      {{keys::kDown, keys::kDown, keys::kDown}, 0, 0x4F, 0x07, 0x07},
  };
  for (const Case& c : cases) {
    SetUp();
    RunPaledit(c.typed);
    EXPECT_EQ(cur_comp, c.comp);
    EXPECT_EQ(cur_row, 16 + 2 * c.comp);
    const int rows[3] = {16, 18, 20};
    const uint8_t labels[3] = {c.red_label, c.green_label, c.blue_label};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(pc().AttrAt(rows[i], 4), labels[i]);
      EXPECT_EQ(pc().AttrAt(rows[i], 6), labels[i]);
      EXPECT_EQ(pc().AttrAt(rows[i], 7), 0x07) << "only three cells are highlighted";
    }
  }
  // The keys then act on the component selected.
  SetUp();
  RunPaledit({keys::kUp, keys::kLeft});
  EXPECT_EQ(work_pal[0].b, 1);
  EXPECT_EQ(work_pal[0].r, 0);
}

TEST_F(MainScreenTest, ColorSelectionWrapsAndRedrawsMarkersAndSample) {
  struct Case {
    std::vector<platform::Keystroke> typed;
    int color;
    int marker;
    const char* caption;
  };
  // Ins steps back and wraps from 0 to 15, whose marker starts at 8 + 4 * 15 = 68. The ten keys
  // are built with parentheses, since braces would make a list of two elements.
  const Case cases[] = {
      {{keys::kIns}, 15, 68, "Color (15) White     "},
      {{keys::kCtrlLeft, keys::kCtrlRight}, 0, 8, "Color (0) Black     "},
      {{keys::kDel}, 1, 12, "Color (1) Blue      "},
      {std::vector<platform::Keystroke>(10, keys::kCtrlRight), 10, 48, "Color (10) LtGreen   "},
  };
  for (const Case& c : cases) {
    SetUp();
    RunPaledit(c.typed);
    EXPECT_EQ(cur_color, c.color);
    EXPECT_EQ(marker_col, c.marker);
    EXPECT_EQ(pc().TextAt(8, 31, static_cast<int>(strlen(c.caption))), c.caption);
    // Checks the whole width of the swatches, so a marker not erased from the previous colour
    // fails too.
    for (int column = 8; column <= 71; ++column) {
      bool marked = column >= c.marker && column < c.marker + 4;
      EXPECT_EQ(pc().CharAt(3, column), marked ? 0xC4 : ' ') << column;
      EXPECT_EQ(pc().CharAt(7, column), marked ? 0xC4 : ' ') << column;
    }
    // This cell and the next one tested are opposite corners of the sample, which shows that all
    // of it was redrawn.
    EXPECT_EQ(pc().AttrAt(10, 10), c.color) << "the swatch shows the selected colour";
    EXPECT_EQ(pc().AttrAt(13, 69), c.color);
  }
  // From 10 to 9 the caption gets one character shorter; nothing stale stays behind.
  SetUp();
  // Ten Dels reach colour 10 and Ins steps back to 9. The comparison covers 21 cells, the length
  // of colour 10's padded caption.
  std::vector<platform::Keystroke> typed(10, keys::kDel);
  typed.push_back(keys::kIns);
  RunPaledit(typed);
  EXPECT_EQ(pc().TextAt(8, 31, 21), "Color (9) LtBlue     ");
}

TEST_F(MainScreenTest, SlidersShowTheNewlySelectedEntry) {
  // Set before the start, but the sliders show it only once three Dels have selected colour 3. The
  // thumbs are 71 - 5 = 66, 71 - 40 = 31 and 71 - 63 = 8.
  SetHardwareColor(3, 5, 40, 63);
  RunPaledit({keys::kDel, keys::kDel, keys::kDel});
  EXPECT_EQ(ThumbColumn(16), 66);
  EXPECT_EQ(ThumbColumn(18), 31);
  EXPECT_EQ(ThumbColumn(20), 8);
  EXPECT_EQ(Number(16), "5  ");
  EXPECT_EQ(Number(18), "40 ");
  EXPECT_EQ(Number(20), "63 ");
}

// Where the terminal keeps a key of the legend, the legend names its second key in the key
// name's cells, right-aligned: the labels stay where they were.
TEST_F(MainScreenTest, LegendNamesTheSecondKeyOfAKeyThatDoesNotArrive) {
  struct Case {
    std::vector<uint8_t> kept;
    int row;
    std::string text;  // from column 5
  };
  const Case cases[] = {
      {{}, 23, "F1Help  F2Save  F3.COM  F4Load  F5Reset  F6ResetALL  F7Default  F10QUIT"},
      {{0x3B, 0x44}, 23, " hHelp  F2Save  F3.COM  F4Load  F5Reset  F6ResetALL  F7Default    qQUIT"},
      {{0x3C, 0x41}, 23, "F1Help   2Save  F3.COM  F4Load  F5Reset  F6ResetALL   7Default  F10QUIT"},
      {{0x42, 0x43, 0x2E, 0x1F}, 24,
       "   8 Select palettes   9 ASCII Chart     c Color Chart     s Save Code"},
      // Keys the legend does not name change nothing in it.
      {{0x23, 0x12, 0x22}, 23, "F1Help  F2Save  F3.COM  F4Load  F5Reset  F6ResetALL  F7Default  F10QUIT"},
  };
  for (const Case& c : cases) {
    SetUp();
    pc().kept_keys = c.kept;
    RunPaledit({});
    EXPECT_EQ(pc().TextAt(c.row, 5, static_cast<int>(c.text.size())), c.text);
  }
  // The key names keep their attribute, the second key included.
  EXPECT_EQ(pc().AttrAt(23, 6), 0x0B);
  SetUp();
  pc().kept_keys = {0x44};
  RunPaledit({});
  EXPECT_EQ(pc().AttrAt(23, 71), 0x0B);
  EXPECT_EQ(pc().AttrAt(23, 72), 0x8F);
}

// Lightness, chroma (0.33 at 63) and hue (64 steps round) on the sliders' scale, as the
// floating-point formula gives them.
int Position(const oklab::Lab& lab, int component) {
  if (component == 0) return static_cast<int>(lround(lab.l * 63));
  if (component == 1) return static_cast<int>(lround(lab.Chroma() / 0.33 * 63));
  return static_cast<int>(lround(fmod(lab.Hue() + 360, 360) / 360 * 64)) % 64;
}

oklab::Levels Shown(const platform::Rgb6& c) { return {c.red, c.green, c.blue}; }

// Alt-L (or l) turns the sliders to lightness, chroma and hue and back: labels, numbers and
// thumbs, the colour itself untouched.
TEST_F(MainScreenTest, AltLShowsLightnessChromaAndHueOnTheSliders) {
  SetHardwareColor(0, 63, 21, 21);
  RunPaledit({Char('l')});
  oklab::Lab lab = oklab::LabOf({63, 21, 21});
  const char* labels[3] = {" L  ", " C  ", " H  "};
  for (int c = 0; c < 3; ++c) {
    int row = 16 + 2 * c;
    SCOPED_TRACE(labels[c]);
    EXPECT_EQ(pc().TextAt(row, 4, 4), labels[c]);
    int shown = atoi(Number(row).c_str());
    EXPECT_NEAR(shown, Position(lab, c), 1);
    EXPECT_EQ(ThumbColumn(row), 71 - shown);
  }
  EXPECT_EQ(pc().AttrAt(16, 4), 0x70) << "the selected one's label";
  EXPECT_EQ(pc().vga.ShownColor(0), (platform::Rgb6{63, 21, 21}));
  SetUp();
  SetHardwareColor(0, 63, 21, 21);
  RunPaledit({keys::Extended(0x26), Char('l')});
  EXPECT_EQ(pc().TextAt(16, 4, 4), " R  ");
  EXPECT_EQ(pc().AttrAt(16, 4), 0x4F);
  EXPECT_EQ(Number(16), "63 ");
  EXPECT_EQ(Number(20), "21 ");
}

// Each key moves to the next colour along its slider, the other two kept as near as the
// levels allow; chroma stops at the most the screen has at that lightness and hue, which the
// floating-point formula gives; PageUp and PageDown step the lightness.
TEST_F(MainScreenTest, LchSlidersStepByTheNextColourAndStopAtTheScreensMostChroma) {
  const oklab::Levels start{42, 21, 21};
  oklab::Lab was = oklab::LabOf(start);
  struct Case {
    const char* name;
    std::vector<platform::Keystroke> keys;
    int component;  // the slider that moved
    int direction;  // +1 up, -1 down
  };
  const Case cases[] = {
      {"lighter", {keys::kLeft}, 0, +1},
      {"darker", {keys::kRight}, 0, -1},
      {"PageUp", {keys::kPgUp}, 0, +1},
      {"PageDown", {keys::kPgDn}, 0, -1},
      {"more chroma", {keys::kDown, keys::kLeft}, 1, +1},
      {"less chroma", {keys::kDown, keys::kRight}, 1, -1},
      {"hue on", {keys::kUp, keys::kLeft}, 2, +1},
      {"hue back", {keys::kUp, keys::kRight}, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetHardwareColor(0, start.r, start.g, start.b);
    std::vector<platform::Keystroke> typed = {Char('l')};
    typed.insert(typed.end(), c.keys.begin(), c.keys.end());
    RunPaledit(typed);
    oklab::Lab now = oklab::LabOf(Shown(pc().vga.ShownColor(0)));
    double moved[3] = {now.l - was.l, now.Chroma() - was.Chroma(),
                       oklab::HueDistance(now.Hue(), was.Hue())};
    if (c.component == 2) {
      EXPECT_GT(moved[2], 2.0);
      EXPECT_LT(moved[2], 12.0) << "about one of the 64 steps round";
      EXPECT_GT(c.direction * (fmod(now.Hue() - was.Hue() + 540, 360) - 180), 0);
    } else {
      EXPECT_GT(c.direction * moved[c.component], 0.004);
      EXPECT_LT(c.direction * moved[c.component], 0.05);
      EXPECT_LT(moved[2], 6.0) << "the hue kept";
    }
    for (int other = 0; other < 2; ++other) {
      if (other != c.component) {
        EXPECT_LT(fabs(moved[other]), 0.02) << "component " << other;
      }
    }
    EXPECT_NEAR(atoi(Number(16 + 2 * c.component).c_str()), Position(now, c.component), 1)
        << "the slider shows the colour used";
  }
  // Chroma beyond the screen: the colour stops where the formula's most chroma at that
  // lightness and hue lies, and a further step changes nothing.
  SetUp();
  SetHardwareColor(0, start.r, start.g, start.b);
  std::vector<platform::Keystroke> typed = {Char('l'), keys::kDown};
  for (int i = 0; i < 40; ++i) typed.push_back(keys::kLeft);
  RunPaledit(typed);
  oklab::Levels most = oklab::Nearest(was.l, 1.0, was.Hue());
  oklab::Levels got = Shown(pc().vga.ShownColor(0));
  EXPECT_LE(abs(got.r - most.r), 1);
  EXPECT_LE(abs(got.g - most.g), 1);
  EXPECT_LE(abs(got.b - most.b), 1);
  EXPECT_NEAR(oklab::LabOf(got).l, was.l, 0.02);
  SetUp();
  SetHardwareColor(0, start.r, start.g, start.b);
  typed.push_back(keys::kLeft);
  RunPaledit(typed);
  EXPECT_EQ(Shown(pc().vga.ShownColor(0)), got) << "no further";
}

TEST_F(MainScreenTest, KeysWithoutACommandChangeNothing) {
  RunPaledit({});
  auto before = std::vector<platform::Cell>(&pc().screen[0][0], &pc().screen[0][0] + 2000);
  auto calls_before = pc().calls.size();
  SetUp();
  RunPaledit({keys::kEnter, keys::kEscape, Char('`'), Char('-'), keys::kHome, keys::kEnd,
              keys::Extended(0x85), keys::Extended(0x01)});
  auto after = std::vector<platform::Cell>(&pc().screen[0][0], &pc().screen[0][0] + 2000);
  EXPECT_EQ(after, before);
  EXPECT_EQ(CallsNamed({"Set", "Speaker"}).size(), 1u) << "only the start-up's SetBlinking";
  EXPECT_EQ(pc().calls.size(), calls_before + 8);  // one ReadKey for each key
}

TEST_F(MainScreenTest, F10LeavesABlankScreenWithTheEditedPalette) {
  // Left raises colour 0's red from 0 to 1 before leaving, so an exit that put the old palette
  // back would be noticed at the end.
  virtual_pc::RunResult result = RunPaledit({keys::kLeft, keys::kF10});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(pc().screen[row - 1][column - 1], platform::MakeCell(' ', 0x07));
    }
  }
  EXPECT_FALSE(pc().CursorHidden());
  // Start-up switched blinking off; leaving with F10 turns it on again.
  EXPECT_TRUE(pc().vga.blinking);
  EXPECT_EQ(pc().cursor_row, 0);
  EXPECT_EQ(pc().cursor_column, 0);
  EXPECT_EQ(pc().vga.dac[0].red, 1) << "the edited colour stays";
}

// Alt-H and Alt-X stand in for F1 and F10 where the terminal keeps those for itself: each
// leaves the screen, the palette and the exit as its function key does.
TEST_F(MainScreenTest, AltHAndAltXDoWhatF1AndF10Do) {
  const std::pair<platform::Keystroke, platform::Keystroke> kSecondKeys[] = {
      {keys::kF1, keys::Extended(0x23)},
      {keys::kF10, keys::Extended(0x2D)},
  };
  for (const auto& [function_key, second_key] : kSecondKeys) {
    // Starts afresh, makes one edit and presses the key, then returns what can be compared:
    // whether and how the program ended, the screen, and the edited red value. The Left makes a
    // key that restores the palette differ from one that keeps it.
    auto run = [&](platform::Keystroke key) {
      SetUp();
      virtual_pc::RunResult result = RunPaledit({keys::kLeft, key});
      return std::make_tuple(result.exited, result.exit_code,
                             std::vector<platform::Cell>(&pc().screen[0][0],
                                                         &pc().screen[0][0] + 2000),
                             pc().vga.dac[0].red);
    };
    auto expected = run(function_key);
    EXPECT_EQ(run(second_key), expected) << std::hex << second_key;
    EXPECT_NE(run(keys::Extended(0x85)), expected) << "F11, which does nothing, tells them apart";
  }
}

TEST_F(MainScreenTest, CtrlBreakPrintsCaretCAndEndsWith255) {
  virtual_pc::RunResult result = RunPaledit({keys::kLeft, platform::kCtrlBreak});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 255);
  // Printed at the cursor, which start-up left at the top-left corner; nothing is restored.
  EXPECT_EQ(pc().TextAt(2, 1, 2), "^C");
  // The text is on row 2 and the cursor, counted from 0, is at the start of row 3, so a line end
  // follows the "^C".
  EXPECT_EQ(pc().cursor_row, 2);
  EXPECT_EQ(pc().cursor_column, 0);
  // Still off, unlike after F10, which shows that this way out skips the normal clean-up.
  EXPECT_FALSE(pc().vga.blinking);
}

}  // namespace

// --- The terminal's own text, background and cursor colours ---------------------------------

class OwnColorsTest : public MainScreenTest {
 protected:
  // A terminal that said its text and background colours, not its cursor's.
  void SetUp() override {
    MainScreenTest::SetUp();
    pc().default_known[0] = pc().default_known[1] = true;
    pc().default_colors[0] = platform::Rgb6{42, 42, 42};
    pc().default_colors[1] = platform::Rgb6{0, 0, 0};
  }
  std::vector<std::string> DefaultColorCalls() { return CallsNamed({"SetDefaultColor"}); }
};

// Their row below the sliders, and every other cell as on a PC, which has none.
TEST_F(OwnColorsTest, HaveARowOfTheirOwnAndEveryOtherCellStaysAsItWas) {
  RunPaledit({});
  ExpectedScreen expected = StartUpScreen();
  expected.Write(22, 8, "Text  Aa      Background          Cursor ", 0x07);
  expected.Write(22, 49, "unknown", 0x08);
  ExpectScreen(expected);
  for (int column = 1; column <= 80; ++column) {
    bool swatch = (column >= 13 && column <= 16) || (column >= 33 && column <= 36);
    EXPECT_EQ(pc().own_colors[21][column - 1], swatch) << "column " << column;
  }
  EXPECT_EQ(pc().own_cursor_row, -1) << "the cursor stays hidden";
}

// Alt-O selects the background and goes back; Del walks past the unknown cursor; the sliders,
// undo and F5 act on the one selected.
TEST_F(OwnColorsTest, AltOSelectsThemAndTheEditingKeysActOnThem) {
  const platform::Keystroke kAltO = keys::Extended(0x18), kAltU = keys::Extended(0x16);
  RunPaledit({kAltO});
  EXPECT_EQ(cur_color, 17);
  EXPECT_EQ(pc().TextAt(8, 31, 19), "Color (Background) ");
  EXPECT_EQ(pc().AttrAt(22, 22), 0x70) << "its label lit";
  EXPECT_EQ(pc().CharAt(3, 8), ' ') << "no colour of the 16 marked";
  EXPECT_TRUE(pc().own_colors[9][9]) << "the sample in the terminal's own colours";

  SetUp();
  RunPaledit({kAltO, keys::kLeft, keys::kLeft, kAltU});
  EXPECT_EQ(DefaultColorCalls(),
            (std::vector<std::string>{"SetDefaultColor 1 1 0 0", "SetDefaultColor 1 2 0 0",
                                      "SetDefaultColor 0 42 42 42", "SetDefaultColor 1 1 0 0"}));
  EXPECT_EQ(Number(16), "1  ");

  SetUp();
  RunPaledit({kAltO, keys::kLeft, keys::Extended(0x3F), keys::kDel});  // F5
  EXPECT_EQ(pc().default_colors[1], (platform::Rgb6{0, 0, 0})) << "F5: as at start";
  EXPECT_EQ(cur_color, 16) << "past the cursor, which is unknown, to the text colour";
  EXPECT_EQ(Number(16), "42 ");

  SetUp();
  RunPaledit({keys::kDel, kAltO, keys::kDel, kAltO});
  EXPECT_EQ(cur_color, 1) << "back to the colour it came from";
  EXPECT_EQ(marker_col, 12);
}

// The contrast page shows the terminal's own text on its own background beside the 256 pairs,
// in those colours, where the terminal said both.
TEST_F(OwnColorsTest, TheContrastPageShowsTheTerminalsOwnPair) {
  const platform::Keystroke kAltK = keys::Extended(0x25);
  struct Case {
    platform::Rgb6 text, background;
    bool text_known;
    const char* shown;  // from column 55
  };
  const Case cases[] = {
      {{63, 63, 63}, {0, 0, 0}, true, "  21.0:1"},
      {{21, 21, 21}, {21, 21, 21}, true, "\x13 1.0:1 "},
      {{63, 63, 63}, {0, 0, 0}, false, "        "},
  };
  for (const Case& c : cases) {
    SetUp();
    pc().default_colors[0] = c.text;
    pc().default_colors[1] = c.background;
    pc().default_known[0] = c.text_known;
    RunPaledit({kAltK});
    EXPECT_EQ(pc().TextAt(19, 55, 8), c.shown);
    EXPECT_EQ(pc().TextAt(19, 7, 10), c.text_known ? "The termin" : "          ");
    EXPECT_EQ(pc().own_colors[18][10], c.text_known) << "in the terminal's own colours";
  }
}
