// The reference screens reached from the main loop: the help screen (F1), the ASCII chart (F9)
// and the colour chart (Alt-C), run on the virtual PC from the real main loop.
#include <stdio.h>

#include <string>
#include <vector>

#include "core/palette.h"
#include "screens/color_vision.h"
#include "screens/contrast_page.h"
#include "editor/main_screen.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "virtual_fixture.h"

namespace {

using keys::Char;
using keys::Extended;
using platform::Keystroke;
using Cells = std::vector<platform::Cell>;

// Scan codes of F9 and Alt-C; both are extended keys, which carry character 0 and are told apart
// by the scan code alone.
constexpr Keystroke kF9 = Extended(0x43), kAltC = Extended(0x2E);

// Frame characters: upper-left, upper-right, lower-left, lower-right, horizontal, vertical.
const char* const kSingleFrame = "\xDA\xBF\xC0\xD9\xC4\xB3";  // ┌ ┐ └ ┘ ─ │
// Same order as above, since Frame picks the six characters by index: 0 to 3 for the corners, 4
// for both horizontal edges and 5 for both vertical ones.
const char* const kDoubleTopFrame = "\xD5\xB8\xD4\xBE\xCD\xB3";  // ╒ ╕ ╘ ╛ ═ │

// A screen as it should look: starts from a snapshot and is painted over with what a page
// is meant to show.
class Picture {
 public:
  // Copies the snapshot, so one main screen can serve for many pictures, and a cell the page
  // should leave alone still has to match what lay under it.
  explicit Picture(const Cells& under) : cells_(under) {}

  // Writes one character per cell with no wrapping or clipping: text running past column 80 would
  // go on in the next row. The cast through uint8_t keeps codes from 0x80 up, such as the frame
  // characters, from turning negative where char is signed.
  void Write(int row, int column, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) Put(row, column + int(i), uint8_t(text[i]), attr);
  }
  // Row and column count from 1, rows 1 to 25 and columns 1 to 80. There is no bounds check, so
  // callers must stay within them.
  void Put(int row, int column, uint8_t character, uint8_t attr) {
    // Cells lie row by row, 80 to a row: row 24, column 27 is index 23 * 80 + 26 = 1866.
    cells_[(row - 1) * 80 + column - 1] = platform::MakeCell(character, attr);
  }
  // Both edges are included, so Blank(5, 4, 75, 23, ...) fills 71 columns on 20 rows. The
  // rectangle is given column first, unlike Write and Put, which take the row first. The attribute
  // matters even on blanks, because ExpectScreen compares it too.
  void Blank(int left, int top, int right, int bottom, uint8_t attr) {
    for (int row = top; row <= bottom; ++row) Write(row, left, std::string(right - left + 1, ' '), attr);
  }
  // Paints only the border and leaves the inside as it was; a page that covers what lies under it
  // also needs Blank.
  void Frame(int left, int top, int right, int bottom, const char* chars, uint8_t attr) {
    // The run between the corners: for columns 4 to 76 it is 71 characters long.
    std::string line(size_t(right - left - 1), chars[4]);
    Write(top, left, chars[0] + line + chars[1], attr);
    Write(bottom, left, chars[2] + line + chars[3], attr);
    for (int row = top + 1; row < bottom; ++row) {
      Write(row, left, std::string(1, chars[5]), attr);
      Write(row, right, std::string(1, chars[5]), attr);
    }
  }
  // A reference into the picture, valid only while the picture lives.
  const Cells& cells() const { return cells_; }

 private:
  Cells cells_;
};

// Pads with zeros to three digits, so 33 becomes "033" and the columns of the character pages line
// up.
std::string Digits3(int code) {
  char text[16];
  snprintf(text, sizeof text, "%03d", code);
  return text;
}

// Common ground of the tests: run the program with given input, then compare the whole text screen
// with a Picture built from a snapshot of the main screen. Tests that run the program several
// times call SetUp themselves before each further run, so that palette, selection and pending keys
// of one run don't leak into the next.
class ScreensTest : public VirtualPcTest {
 protected:
  // Copies the 2000 cells, 25 rows of 80, in one sweep from the first cell, which relies on the
  // rows being contiguous. Being a copy, the result outlives a later SetUp.
  Cells Screen() const {
    return Cells(&virtual_pc::machine().screen[0][0], &virtual_pc::machine().screen[0][0] + 2000);
  }
  // The main screen after `typed`, on a fresh machine; the machine is fresh again afterwards.
  Cells MainScreenAfter(const std::vector<Keystroke>& typed) {
    // The order matters: the screen has to be copied before SetUp replaces the state that the run
    // left behind.
    RunPaledit(typed);
    Cells cells = Screen();
    SetUp();
    return cells;
  }
  // Stops at the first differing cell, so one shifted line doesn't bring hundreds of messages.
  // ASSERT_EQ returns only from this helper and the calling test goes on, which is why callers put
  // a SCOPED_TRACE around it to say which page failed.
  void ExpectScreen(const Picture& expected) {
    const Cells& want = expected.cells();
    Cells got = Screen();
    // Index 1866 is reported as row 1866 / 80 + 1 = 24, column 1866 % 80 + 1 = 27, the same
    // counting from 1 that Picture uses.
    for (int i = 0; i < 2000; ++i) {
      ASSERT_EQ(platform::CellCharacter(got[i]), platform::CellCharacter(want[i]))
          << "character at row " << i / 80 + 1 << ", column " << i % 80 + 1;
      ASSERT_EQ(platform::CellAttribute(got[i]), platform::CellAttribute(want[i]))
          << "attribute at row " << i / 80 + 1 << ", column " << i % 80 + 1;
    }
  }
};

// ---------------------------------------------------------------------------------------------
// Help screen

struct HelpLine {
  // Counted from 1 on the whole screen, not within the window; the text itself starts at column 8.
  int screen_row;
  uint8_t attr;
  std::string text;
  size_t length;  // as documented, to catch a slip in this table
};
// Rows 15 and 18 are left out because box edges run there; rows 16 and 17 lie between the two
// boxes. The blank at the end of the F1 line counts: it has attribute 0x3F, while the untouched
// inside has 0x3B.
const HelpLine kHelpPage1[] = {
    {5, 0x3F, "F1 Help             - This Help Screen. ", 40},
    {6, 0x3F, "F2 Save             - Save palette to disk as Filename.<PAL>.", 61},
    {7, 0x3F, "F3 .COM             - Save palette to disk as Filename.<COM>.", 61},
    {8, 0x3F, "F4 Load             - Load a previously saved palette from disk.", 64},
    {9, 0x3F, "F5 Reset            - Reset selected color to current palette.", 62},
    {10, 0x3F, "F6 ResetAll         - Reset all colors to current palette.", 58},
    {11, 0x3F, "F7 Default          - Reset all colors to DOS default.", 54},
    {12, 0x3F, "F8 Select palette   - Select a resident palette.", 48},
    {13, 0x3F, "F9 ASCII Chart      - Display ASCII character chart.", 52},
    {14, 0x3F, "F10 Quit            - Quit program, palette changes preserved.", 62},
    {16, 0x3A, "ALT-C  Color Chart  - Display color chart.", 42},
    {17, 0x3A, "ALT-S  Save Code    - Save palette as PASCAL Const statement.", 61},
    {19, 0x3F, "INS,DEL (or) Ctrl\x1B\x1A - Select 1 of 16 palette colors.", 52},
    {20, 0x3F, "    PageUp/PageDown - Intensity, changes all 3 color values.", 60},
    {21, 0x3F, "                 \x1B\x1A - Increase or decrease color value.", 55},
    {22, 0x3F, "                 \x18\x19 - Select Red/Green/Blue color component.", 60},
};
// Painted over rows 16 and 17 of page 1, so the blanks at the end are part of the text. The
// Convert2Gray line reads for 52 characters, but the line under it has 61, and without the blanks
// its last nine would remain.
const HelpLine kHelpPage2[] = {
    {16, 0x3E, "ALT-R  Random Color - Set palette to random colors.                ", 67},
    {17, 0x3E, "ALT-G  Convert2Gray - Convert color palette to gray.                ", 68},
};
// The third page, on a clean inside with the same two boxes: the keys added to the program.
const HelpLine kHelpPage3[] = {
    {5, 0x3F, "ALT-H  Help         - This Help Screen, as F1.", 46},
    {6, 0x3F, "ALT-K  Contrast     - Contrast of each color on each other color.", 65},
    {7, 0x3F, "ALT-P  Preview      - The palette on everyday terminal screens.", 63},
    {8, 0x3F, "ALT-V  Color Value  - Type color: #RRGGBB or red green blue.", 60},
    {9, 0x3F, "ALT-U  Undo         - Take back the last palette change.", 56},
    {10, 0x3F, "ALT-E  Redo         - Give back a change taken back.", 52},
    {11, 0x3F, "ALT-X  Quit         - Quit program, as F10.", 43},
    {12, 0x3F, "ALT-K and ALT-P     - Edit there with the keys of the main screen.", 66},
    {13, 0x3F, "Mouse  Click, drag  - Select color, set slider, run a key below.", 64},
    {14, 0x3F, "       Wheel        - Step a slider; on ALT-K, the one selected.", 64},
    {15, 0x3F, "ALT-W  Write Theme  - Save into the theme paledit was started on.", 65},
    {16, 0x3A, "ALT-D  Color Vision - On ALT-K and ALT-P: protan, deutan, tritan.", 65},
    {17, 0x3A, "Second keys, for terminals that keep some keys for themselves:", 62},
    {19, 0x3F, "    1..9, 0         - F1..F9, F10.", 34},
    {20, 0x3F, "    A..Z            - ALT with that letter: G is ALT-G.", 55},
    {21, 0x3F, "    ? or H          - Help.            Q or X - Quit.", 53},
    {22, 0x3F, "    U and E         - Undo and redo on ALT-K and ALT-P too.", 59},
};

// The fourth page, drawn as the third: the pair raised, the sliders as lightness, chroma and
// hue, the whole palette adjusted.
const HelpLine kHelpPage4[] = {
    {5, 0x3F, "ALT-L  L C H        - Sliders: lightness, chroma, hue (OKLCH).", 62},
    {6, 0x3F, "                      ALT-L again: red, green, blue.", 52},
    {7, 0x3F, "ALT-J  Adjust all   - Lightness, chroma or hue of colors 1-15.", 62},
    {8, 0x3F, "ALT-A  Raise pair   - On ALT-K: the pair's text color to 4.5:1,", 63},
    {9, 0x3F, "                      by the least lightness, hue kept.", 55},
    {10, 0x3F, "TAB    Background   - On ALT-K: the pair's background; Shift-TAB", 64},
    {11, 0x3F, "                      back. A click on a ratio picks its pair.", 62},
    {12, 0x3F, "Each change is one step for ALT-U and ALT-E.", 44},
    {13, 0x3F, "ALT-I  Install      - Keep the palette in new terminal windows.", 63},
    {16, 0x3A, "Second keys: L, J, A and I, as on the third page.", 49},
    {19, 0x3F, "    In L C H     \x1B\x1A - More or less of the selected one.", 55},
    {20, 0x3F, "    PageUp/PageDown - Lightness.", 32},
    {21, 0x3F, "    In ALT-J     \x18\x19 - Choose; \x1B\x1A less or more; Enter, Esc.", 58},
};

// A box in black on cyan lit from the upper right: its top edge after the first corner, its
// right edge and its lower-right corner are light cyan.
void ShadedBox(Picture& picture, int top, int bottom) {
  // The whole frame goes down in black first and the lit parts are painted over it, which leaves
  // the upper-left corner, the left edge and the rest of the bottom edge black.
  picture.Frame(6, top, 74, bottom, kSingleFrame, 0x30);
  // 67 characters fill columns 7 to 73 and the corner lands on column 74.
  picture.Write(top, 7, std::string(67, '\xC4') + "\xBF", 0x3B);
  for (int row = top + 1; row < bottom; ++row) picture.Write(row, 74, "\xB3", 0x3B);
  picture.Write(bottom, 74, "\xD9", 0x3B);
}

// Builds help page 1 to 4 in layers: frame, title over the top edge, cleared inside, the two
// boxes, then the text. Blank has to come before the boxes and the text, since it would wipe them.
Picture HelpPage(const Cells& under, int page) {
  Picture picture(under);
  picture.Frame(4, 3, 76, 24, kSingleFrame, 0x30);
  picture.Write(3, 37, " HELP ", 0x3B);
  picture.Blank(5, 4, 75, 23, 0x3B);
  ShadedBox(picture, 4, 15);
  ShadedBox(picture, 18, 23);
  if (page == 3) {
    for (const HelpLine& line : kHelpPage3) picture.Write(line.screen_row, 8, line.text, line.attr);
  } else if (page == 4) {
    for (const HelpLine& line : kHelpPage4) picture.Write(line.screen_row, 8, line.text, line.attr);
  } else {
    // Pages 1 and 2 both start from the first table; page 2 then gets its two lines on top below.
    for (const HelpLine& line : kHelpPage1) picture.Write(line.screen_row, 8, line.text, line.attr);
  }
  if (page == 2) {
    for (const HelpLine& line : kHelpPage2) picture.Write(line.screen_row, 8, line.text, line.attr);
  }
  // The 26 characters take columns 27 to 52 of the bottom frame line.
  picture.Write(24, 27, "Press any key to continue.", 0x31);
  return picture;
}

// Compares the four help pages in full. The tables are checked against their stated lengths first,
// so a mistyped line is reported as such and not as a wrong screen.
TEST_F(ScreensTest, HelpPagesCellByCell) {
  for (const HelpLine& line : kHelpPage1) ASSERT_EQ(line.text.size(), line.length) << line.text;
  for (const HelpLine& line : kHelpPage2) ASSERT_EQ(line.text.size(), line.length) << line.text;
  // Pages 3 and 4 go through one loop because they share a further limit on width.
  std::vector<HelpLine> added(std::begin(kHelpPage3), std::end(kHelpPage3));
  added.insert(added.end(), std::begin(kHelpPage4), std::end(kHelpPage4));
  for (const HelpLine& line : added) {
    ASSERT_EQ(line.text.size(), line.length) << line.text;
    // From column 8 to the box's right edge at 74, not over it.
    ASSERT_LE(line.length, 66u) << line.text;
  }
  // The help window covers only part of the screen, so what shows around it has to be known
  // beforehand.
  Cells main_screen = MainScreenAfter({});

  // The keys run out while the page waits for one, so the program hasn't exited and its screen can
  // be looked at.
  EXPECT_FALSE(RunPaledit({keys::kF1}).exited);
  {
    SCOPED_TRACE("page 1");
    ExpectScreen(HelpPage(main_screen, 1));
  }
  // The prompt lies on the bottom frame line; the frame goes on either side of it.
  EXPECT_EQ(pc().TextAt(24, 24, 3), "\xC4\xC4\xC4");
  // Column 53 is the first after the prompt; column 24, tested above, begins the three just before
  // it.
  EXPECT_EQ(pc().TextAt(24, 53, 3), "\xC4\xC4\xC4");

  // Each page is reached from a fresh start, with one more key than the page before.
  SetUp();
  RunPaledit({keys::kF1, Char('x')});
  {
    SCOPED_TRACE("page 2");
    ExpectScreen(HelpPage(main_screen, 2));
  }

  SetUp();
  // F1 as the second key also shows that the key which opens help merely turns the page once
  // inside.
  RunPaledit({keys::kF1, Char('x'), keys::kF1});
  {
    SCOPED_TRACE("page 3");
    ExpectScreen(HelpPage(main_screen, 3));
  }

  SetUp();
  // Page 4 needs three keys after the opening F1, one for each page turned.
  RunPaledit({keys::kF1, Char('x'), keys::kF1, Char('x')});
  SCOPED_TRACE("page 4");
  ExpectScreen(HelpPage(main_screen, 4));
}

// Whatever the first key, page 2 must come up and stay. Enter, Escape and a plain letter stand
// beside extended keys, one of them with scan code 0x1B, which equals Escape's character code.
TEST_F(ScreensTest, AnyKeyOnHelpPage1ShowsPage2) {
  Picture page2 = HelpPage(MainScreenAfter({}), 2);
  // An extended key is one press: its scan code must not count as a second key on page 2.
  const Keystroke first_keys[] = {keys::kEscape, keys::kEnter, keys::kF1, keys::kLeft,
                                  Extended(0x1B), Char('q')};
  for (Keystroke key : first_keys) {
    SetUp();
    SCOPED_TRACE(testing::Message() << "key " << std::hex << key);
    EXPECT_FALSE(RunPaledit({keys::kF1, key}).exited);
    ExpectScreen(page2);
  }
}

TEST_F(ScreensTest, HelpDiscardsKeysTypedAhead) {
  Cells main_screen = MainScreenAfter({});
  // Typed ahead on page 1: the first turns the page, the rest are dropped, page 2 waits.
  pc().arrivals = {{keys::kF1}, {keys::kEnter, Char('a'), keys::kLeft}};
  // Each inner list in arrivals is one burst of input: F1 opens help, then three keys come
  // together while page 1 is waiting.
  virtual_pc::RunProgram();
  ExpectScreen(HelpPage(main_screen, 2));
  // An empty buffer shows that the surplus keys were taken out, not merely left for a later read.
  EXPECT_TRUE(pc().type_ahead.empty());

  // Typed ahead on page 2 likewise, the first showing page 3.
  SetUp();
  pc().arrivals = {{keys::kF1}, {Char('x')}, {keys::kEnter, Char('a'), keys::kLeft}};
  virtual_pc::RunProgram();
  ExpectScreen(HelpPage(main_screen, 3));
  EXPECT_TRUE(pc().type_ahead.empty());

  // Typed ahead on page 3 likewise, the first showing page 4.
  SetUp();
  pc().arrivals = {{keys::kF1}, {Char('x')}, {Char('x')}, {keys::kEnter, Char('a'), keys::kLeft}};
  virtual_pc::RunProgram();
  ExpectScreen(HelpPage(main_screen, 4));
  EXPECT_TRUE(pc().type_ahead.empty());

  // Typed ahead on page 4: the first closes the window, the rest never reach the main loop.
  SetUp();
  // Five bursts: one opens help, three turn to page 4, and the last closes the window with two
  // Left keys behind its Enter.
  pc().arrivals = {{keys::kF1},
                   {Char('x')},
                   {Char('x')},
                   {Char('x')},
                   {keys::kEnter, keys::kLeft, keys::kLeft}};
  virtual_pc::RunProgram();
  ExpectScreen(Picture(main_screen));
  // Two Left keys reaching the main loop would have raised the red of colour 0 to 2, so 0 proves
  // that they were dropped.
  EXPECT_EQ(work_pal[0].r, 0);
  EXPECT_TRUE(pc().type_ahead.empty());
}

// ---------------------------------------------------------------------------------------------
// ASCII chart

Picture AsciiChartWindow(const Cells& under) {
  // The part shared by the control page and the character pages: frame, title and prompt over a
  // cleared inside. The pages paint their text on top.
  Picture picture(under);
  picture.Frame(4, 3, 76, 24, kDoubleTopFrame, 0x08);
  picture.Write(3, 34, " ASCII Chart ", 0x0F);
  // Attribute 0x00 is black on black. Cells that a page leaves unpainted must keep it, so gaps
  // between columns are checked as well.
  picture.Blank(5, 4, 75, 23, 0x00);
  // 42 characters, columns 20 to 61 of the bottom frame line.
  picture.Write(24, 20, "Press any key for next color - ESC to exit", 0x0E);
  return picture;
}

// The rows of the control page as they read; '*' marks the cell that shows the code's glyph.
const char* const kControlLeft[17] = {
    "000    *             NUL", "001    *             SOH", "002    *             STX",
    "003    *             ETX", "004    *             EOT", "005    *             ENQ",
    "006    *             ACK", "007    *  Beep       BEL", "008    *  BackSpace  BS ",
    "009    *  Tab        HT ", "010    *  LineFeed   LF ", "011    *  Home       VT ",
    "012    *  FormFeed   FF ", "013    *  Return     CR ", "014    *             SO ",
    "015    *             SI ", "016    *             DLE",
};
// Codes 17 to 32, so the index is the code less 17. These rows have one blank fewer after the '*'
// than the left ones, 23 characters against 24.
const char* const kControlRight[16] = {
    "017    *            DC1", "018    *            DC2", "019    *            DC3",
    "020    *            DC4", "021    *            NAK", "022    *            SYN",
    "023    *            ETB", "024    *            CAN", "025    *            EM ",
    "026    *            SUB", "027    *            ESC", "028    *  CursorRt  FS ",
    "029    *  CursorLt  GS ", "030    *  CursorUp  RS ", "031    *  CursorDn  US ",
    "032    *  Space        ",
};

// Paints one row in three colours: the seven characters of the code column, the glyph, and the
// rest from index 8 on. The '*' at index 7 is skipped and the code itself put there, which works
// for code 0 too, a byte that would end a C string.
void ControlRow(Picture& picture, int code, int row, int column, const std::string& text) {
  picture.Write(row, column, text.substr(0, 7), 0x07);
  picture.Put(row, column + 7, uint8_t(code), 0x0B);
  picture.Write(row, column + 8, text.substr(8), 0x0F);
}

Picture AsciiControlPage(const Cells& under) {
  Picture picture = AsciiChartWindow(under);
  picture.Write(4, 8, "Ascii  Ascii         Control", 0x0A);
  picture.Write(5, 8, "Value  Character     Character", 0x0A);
  picture.Write(4, 44, "Ascii  Ascii        Control", 0x0A);
  picture.Write(5, 44, "Value  Character    Character", 0x0A);
  // Codes 0 to 16 fill rows 6 to 22 on the left.
  for (int code = 0; code <= 16; ++code) ControlRow(picture, code, 6 + code, 8, kControlLeft[code]);
  for (int code = 17; code <= 32; ++code) {
    // The right half starts again at row 6: code 17 goes to row 17 - 11 = 6 and code 32 to row 21.
    ControlRow(picture, code, code - 11, 44, kControlRight[code - 17]);
  }
  return picture;
}

// Character page 1..4: seven cells a row on every other row, each the glyph in light cyan and
// its three-digit code in light grey.
Picture AsciiCharacterPage(const Cells& under, int page) {
  Picture picture = AsciiChartWindow(under);
  for (int place = 0; place < 56; ++place) {
    // 56 codes a page: page 1 starts at 33, page 2 at 89, page 3 at 145 and page 4 at 201.
    int code = 33 + 56 * (page - 1) + place;
    // Page 4 has room for 201 to 256. The loop must stop before 256, which uint8_t would turn into
    // 0, so the last place stays as the window left it.
    if (code > 255) break;
    // Places are 9 columns apart and rows 2 apart. Place 55 falls on row 6 + 2 * 7 = 20, column 10
    // + 9 * 6 = 64.
    int row = 6 + 2 * (place / 7), column = 10 + 9 * (place % 7);
    picture.Put(row, column, uint8_t(code), 0x0B);
    // The glyph and these six characters fill 7 of the 9 columns; the other two keep the window's
    // black on black.
    picture.Write(row, column + 1, " " + Digits3(code) + "  ", 0x07);
  }
  return picture;
}

TEST_F(ScreensTest, AsciiControlPageCellByCell) {
  // ControlRow cuts the rows at fixed positions, so a row of the wrong length would shift its
  // text; the lengths are checked before anything is drawn.
  for (const char* row : kControlLeft) ASSERT_EQ(std::string(row).size(), 24u) << row;
  for (const char* row : kControlRight) ASSERT_EQ(std::string(row).size(), 23u) << row;
  Cells main_screen = MainScreenAfter({});
  EXPECT_FALSE(RunPaledit({kF9}).exited);
  ExpectScreen(AsciiControlPage(main_screen));
  // Codes 1..3 are FlexInWin's switch codes, yet they show as ☺ ☻ ♥ like every other glyph.
  EXPECT_EQ(pc().TextAt(7, 15, 1), "\x01");
  EXPECT_EQ(pc().AttrAt(9, 15), 0x0B);
  // Code 32 is the blank itself, so the glyph's cell reads as a space between the two parts.
  EXPECT_EQ(pc().TextAt(21, 44, 23), std::string("032    ") + ' ' + "  Space        ");
  // The prompt replaces the bottom frame line's characters between its corners.
  EXPECT_EQ(pc().TextAt(24, 17, 3), "\xCD\xCD\xCD");
  // The prompt ends at column 61, so the frame line goes on at 62.
  EXPECT_EQ(pc().TextAt(24, 62, 3), "\xCD\xCD\xCD");
}

TEST_F(ScreensTest, AsciiCharacterPagesCellByCell) {
  Cells main_screen = MainScreenAfter({});
  // Rows written out by hand, to check some places without the arithmetic that AsciiCharacterPage
  // uses.
  struct Case {
    int page;
    int row;
    std::string text;  // screen columns 10..70 of that row
  };
  const Case cases[] = {
      {1, 6, "! 033    \" 034    # 035    $ 036    % 037    & 038    ' 039  "},
      {1, 20, "R 082    S 083    T 084    U 085    V 086    W 087    X 088  "},
      {2, 6, "Y 089    Z 090    [ 091    \\ 092    ] 093    ^ 094    _ 095  "},
      {4, 6, "\xC9 201    \xCA 202    \xCB 203    \xCC 204    \xCD 205    \xCE 206    \xCF 207  "},
      // Code 255 shows as a blank glyph; the place after it stays empty.
      {4, 20, "\xFA 250    \xFB 251    \xFC 252    \xFD 253    \xFE 254    \xFF 255           "},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << "page " << c.page << ", row " << c.row);
    std::vector<Keystroke> typed = {kF9};
    // The chart opens on the control page, so character page n is n key presses away.
    typed.insert(typed.end(), size_t(c.page), Char('x'));
    EXPECT_FALSE(RunPaledit(typed).exited);
    ExpectScreen(AsciiCharacterPage(main_screen, c.page));
    // Seven places 9 apart, the last one 7 wide: 6 * 9 + 7 = 61 columns.
    EXPECT_EQ(pc().TextAt(c.row, 10, 61), c.text);
  }
  // Looks at the screen left by the last case, so page 4 has to stay last in the table. Column 64
  // is the empty place after code 255.
  EXPECT_EQ(pc().AttrAt(20, 64), 0x00);
}

TEST_F(ScreensTest, AsciiChartCyclesBackToTheControlPage) {
  Cells main_screen = MainScreenAfter({});
  // There are five pages, the control page and four character pages, so five keys come round to
  // the start. They are of different kinds, since each one should turn the page.
  RunPaledit({kF9, keys::kRight, Char('1'), keys::kEnter, keys::kF1, Char(' ')});
  ExpectScreen(AsciiControlPage(main_screen));
  // The character pages start again at 33.
  SetUp();
  // Six keys: five go once round and the sixth shows the first character page again.
  RunPaledit({kF9, Char('x'), Char('x'), Char('x'), Char('x'), Char('x'), Char('x')});
  ExpectScreen(AsciiCharacterPage(main_screen, 1));
}

// ---------------------------------------------------------------------------------------------
// Colour chart

const char* const kNames[16] = {"Black",  "Blue",    "Green",  "Cyan",    "Red",    "Magenta",
                                "Brown",  "LtGray",  "DkGray", "LtBlue",  "LtGreen", "LtCyan",
                                "LtRed",  "LtMagenta", "Yellow", "White"};

// Page j (0..15) shows the attributes 16 j .. 16 j + 15.
Picture ColorChartPage(const Cells& under, int background) {
  // Unlike the ASCII chart, this window ends at row 23 and its prompt stands on row 22 inside the
  // frame, so the bottom frame line stays whole.
  Picture picture(under);
  picture.Frame(4, 3, 76, 23, kDoubleTopFrame, 0x07);
  picture.Write(3, 34, " Color Chart ", 0x0F);
  picture.Blank(5, 4, 75, 22, 0x00);
  picture.Write(22, 20, "Press any key for next color - ESC to exit", 0x0E);
  for (int foreground = 0; foreground < 16; ++foreground) {
    // The background is the high half of the attribute and the foreground the low half: yellow on
    // blue is 16 * 1 + 14 = 30, or 0x1E.
    int attr = 16 * background + foreground;
    int row = 5 + foreground;
    char decimal[16], hex[16];
    snprintf(decimal, sizeof decimal, " Dec:%-3d  ", attr);
    snprintf(hex, sizeof hex, " Hex:%02X  ", attr);
    std::string colors = std::string(kNames[foreground]) + "/on/" + kNames[background];
    // 22 is the length of the longest pair, LtMagenta/on/LtMagenta. Shorter ones are padded with
    // blanks, so the sample's colours reach equally far on each row.
    colors.resize(22, ' ');
    // The field is 10 wide, columns 7 to 16, and the sample then overwrites its last blank.
    // Painted in the other order, column 16 would end up in attribute 0x07.
    picture.Write(row, 7, decimal, 0x07);
    // 28 characters of sample, then the 22 of the names from column 44: the coloured part covers
    // columns 16 to 65 and the hex field follows at 66.
    picture.Write(row, 16, " \xB0\xB0\xB0\xB0\xDB\xDB\xDB\xDB   SAMPLE TEXT...  " + colors,
                  uint8_t(attr));
    picture.Write(row, 66, hex, 0x07);
  }
  return picture;
}

// The keys that open the chart and turn it so many pages on; with 0 the first page shows.
std::vector<Keystroke> ColorChartTurned(int pages) {
  std::vector<Keystroke> typed = {kAltC};
  typed.insert(typed.end(), size_t(pages), Char('x'));
  return typed;
}

TEST_F(ScreensTest, ColorChartPagesCellByCell) {
  Cells main_screen = MainScreenAfter({});
  struct Case {
    int pages_turned;
    int background;
  };
  // After the sixteenth page the first comes again.
  const Case cases[] = {{0, 0}, {15, 15}, {16, 0}};
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << c.pages_turned << " pages turned");
    EXPECT_FALSE(RunPaledit(ColorChartTurned(c.pages_turned)).exited);
    ExpectScreen(ColorChartPage(main_screen, c.background));
  }
}

// Spot checks of single lines against text written out by hand, independent of the formatting in
// ColorChartPage.
TEST_F(ScreensTest, ColorChartLines) {
  struct Case {
    uint8_t attr;
    const char* decimal;
    const char* colors;
    const char* hex;
  };
  const Case cases[] = {
      {0x00, " Dec:0    ", "Black/on/Black        ", " Hex:00  "},
      {0x1E, " Dec:30   ", "Yellow/on/Blue        ", " Hex:1E  "},
      {0x4F, " Dec:79   ", "White/on/Red          ", " Hex:4F  "},
      {0xFD, " Dec:253  ", "LtMagenta/on/White    ", " Hex:FD  "},
      {0xDD, " Dec:221  ", "LtMagenta/on/LtMagenta", " Hex:DD  "},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << "attribute " << int(c.attr));
    // The high half of the attribute is the number of pages to turn, the low half the line: 0x4F
    // is the last line, row 20, after four turns.
    RunPaledit(ColorChartTurned(c.attr >> 4));
    int row = 5 + (c.attr & 15);
    // Only nine of the ten characters are compared, because the tenth column belongs to the
    // sample.
    EXPECT_EQ(pc().TextAt(row, 7, 9), std::string(c.decimal, 9));
    EXPECT_EQ(pc().AttrAt(row, 15), 0x07);
    // The sample begins on the decimal field's last blank.
    EXPECT_EQ(pc().AttrAt(row, 16), c.attr);
    EXPECT_EQ(pc().TextAt(row, 44, 22), c.colors);
    EXPECT_EQ(pc().AttrAt(row, 65), c.attr);
    EXPECT_EQ(pc().TextAt(row, 66, 9), c.hex);
    EXPECT_EQ(pc().AttrAt(row, 66), 0x07);
  }
}

// ---------------------------------------------------------------------------------------------
// What the three have in common

TEST_F(ScreensTest, ChartsCloseOnEscapeOnlyJudgingExtendedKeysByScanCode) {
  struct Chart {
    const char* name;
    Keystroke open;
    // Tells from one spot whether the chart has turned exactly one page: code 33 in the first
    // place, or background 1 on the first line.
    bool (*on_second_page)();
  };
  const Chart charts[] = {
      {"ASCII chart", kF9, [] { return virtual_pc::machine().TextAt(6, 10, 5) == "! 033"; }},
      {"colour chart", kAltC, [] { return virtual_pc::machine().AttrAt(5, 16) == 0x10; }},
  };
  struct Key {
    // The key pressed on the chart's first page, and whether it should close the chart; a key that
    // doesn't close it should turn one page.
    Keystroke key;
    bool closes;
  };
  const Key key_cases[] = {
      {keys::kEscape, true},
      {Extended(0x1B), true},   // scan code 27
      {Extended(0x01), false},  // Escape's scan code, but with character 0 the scan code counts
      {keys::kLeft, false},
      {keys::kF10, false},
      {keys::kEnter, false},
      {Char('x'), false},
  };
  Cells main_screen = MainScreenAfter({});
  for (const Chart& chart : charts) {
    for (const Key& k : key_cases) {
      SetUp();
      SCOPED_TRACE(testing::Message() << chart.name << ", key " << std::hex << k.key);
      EXPECT_FALSE(RunPaledit({chart.open, k.key}).exited);
      if (k.closes) {
        // The whole screen must be back, both the part the window covered and the part around it.
        EXPECT_EQ(Screen(), main_screen);
      } else {
        EXPECT_TRUE(chart.on_second_page());
      }
    }
  }
}

TEST_F(ScreensTest, ChartsLeaveKeysTypedAheadToTurnPagesAndToTheMainLoop) {
  struct Case {
    const char* name;
    Keystroke open;
    // True on the page three turns on: ASCII codes from 145, or colour background 3. Two of the
    // three keys are extended, so taking a scan code for a key of its own would turn too far.
    bool (*after_three_keys)();
  };
  const Case cases[] = {
      {"ASCII chart", kF9, [] { return virtual_pc::machine().TextAt(6, 10, 5) == "\x91 145"; }},
      {"colour chart", kAltC, [] { return virtual_pc::machine().AttrAt(5, 16) == 0x30; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The three keys arrive together and must all count, whereas the help screen drops keys typed
    // ahead.
    pc().arrivals = {{c.open}, {Char('a'), keys::kDown, keys::kF1}};
    EXPECT_FALSE(virtual_pc::RunProgram().exited);
    EXPECT_TRUE(c.after_three_keys());
    EXPECT_TRUE(pc().type_ahead.empty());

    SetUp();
    // Escape closes the chart and the two Left keys behind it stay in the buffer for the main
    // loop, where each raises the red of colour 0 by one.
    pc().arrivals = {{c.open}, {keys::kEscape, keys::kLeft, keys::kLeft}};
    virtual_pc::RunProgram();
    EXPECT_EQ(work_pal[0].r, 2) << "both Left keys reached the main loop";
    // The loop below would pass without checking anything if the list were empty.
    EXPECT_TRUE(CallsFrom("ReadKey").size() > 0);
    for (const std::string& call : CallsFrom("ReadKey")) EXPECT_NE(call, "FlushKeyboard");
  }
}

TEST_F(ScreensTest, ClosingLeavesTheMainScreenAndPaletteAsTheyWere) {
  // Colour 2 selected, green selected and raised twice: a main screen unlike the start-up one.
  const std::vector<Keystroke> edits = {keys::kDel, keys::kDel, keys::kDown, keys::kLeft,
                                        keys::kLeft};
  // Taken after the same edits that start each case, so any difference comes from opening and
  // closing a screen.
  Cells before = MainScreenAfter(edits);
  struct Case {
    const char* name;
    std::vector<Keystroke> typed;
  };
  const Keystroke x = Char('x'), esc = keys::kEscape;
  const Case cases[] = {
      {"help", {keys::kF1, x, x, x, x}},
      {"ASCII control page", {kF9, esc}},
      {"ASCII page 4", {kF9, x, x, x, x, esc}},
      {"ASCII control page again", {kF9, x, x, x, x, x, esc}},
      {"colour page 1", {kAltC, esc}},
      {"colour page 16", {kAltC, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, esc}},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    // The edits come first, then the keys that open the screen, page through it and close it.
    std::vector<Keystroke> typed = edits;
    typed.insert(typed.end(), c.typed.begin(), c.typed.end());
    EXPECT_FALSE(RunPaledit(typed).exited);
    EXPECT_EQ(Screen(), before);
    EXPECT_TRUE(pc().CursorHidden());
    // The VGA's own colour, raised from 42 to 44, is checked besides the cells, which hold only
    // attributes and would not show a changed palette.
    EXPECT_EQ(pc().vga.ShownColor(2), (platform::Rgb6{0, 44, 0}));
    EXPECT_EQ(cur_color, 2);
    EXPECT_EQ(cur_comp, 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Contrast page

constexpr Keystroke kAltK = Extended(0x25);

// Takes row and column from 1, as Picture and TextAt do, and turns them into the report's counting
// from 0: row 12, column 9 becomes 11 and 8.
platform::MouseReport MouseAt(platform::MouseAction action, int row, int column,
                              uint8_t button = platform::kLeftButton) {
  return {action, button, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1)};
}

// The page as it should show the palette of now, with `color` and `comp` selected, and the
// pair of that colour on `background`.
Picture ContrastPage(const Cells& under, int color, int comp, int background_selected) {
  // Reads work_pal when called, so it has to be built after the run whose screen it describes. The
  // page fills all 25 rows, and nothing of the snapshot shows through.
  Picture picture(under);
  picture.Blank(1, 1, 80, 25, 0x07);
  picture.Write(1, 2, "Contrast of each color as text (columns) on each color as background (rows)",
                0x0F);
  for (int i = 0; i < 16; ++i) {
    char label[8];
    snprintf(label, sizeof label, "%4d", i);
    // The selected colour is marked twice, in the heading over its column and beside its row.
    uint8_t attr = i == color ? 0x70 : 0x07;
    picture.Write(2, 11 + 4 * i, label, attr);
    picture.Write(3 + i, 6, label, attr);
  }
  for (int background = 0; background < 16; ++background) {
    for (int text = 0; text < 16; ++text) {
      Contrast contrast = ContrastOf(work_pal[text], work_pal[background]);
      char number[16];
      // The ratio comes in tenths and has three columns: 45 becomes "4.5", while from 100 on it is
      // rounded to a whole number, so 105 becomes (105 + 5) / 10 = 11.
      if (contrast.tenths < 100) {
        snprintf(number, sizeof number, "%d.%d", contrast.tenths / 10, contrast.tenths % 10);
      } else {
        snprintf(number, sizeof number, "%3d", (contrast.tenths + 5) / 10);
      }
      // Indexed by the grade's numeric value, so the order must follow that of the enumerators.
      const char marks[] = {' ', '!', '\x13'};
      bool pair = text == color && background == background_selected;
      // Each pair has four columns, one for the mark and three for the number. Only the mark's
      // cell shows the selected pair, as the number has to keep its own colours.
      picture.Put(3 + background, 11 + 4 * text, marks[static_cast<int>(contrast.grade)],
                  pair ? 0x70 : 0x07);
      // The number is its own sample, drawn with the text colour on the background it measures.
      picture.Write(3 + background, 12 + 4 * text, number, uint8_t(background << 4 | text));
    }
  }
  picture.Write(20, 2, "WCAG 2 ratios from 1.0 (text in its background's color) to 21.0 (black and",
                0x07);
  picture.Write(21, 2, "white). Text wants 4.5 or more; large text and symbols 3.", 0x07);
  picture.Write(22, 2, "!  under 4.5        \x13  under 3        from 10 on, whole numbers", 0x07);
  char pair[96];
  int tenths = ContrastOf(work_pal[color], work_pal[background_selected]).tenths;
  snprintf(pair, sizeof pair,
           "Pair%4d on%4d%5d.%d:1    Tab/Shift-Tab background    Alt-A raise to 4.5:1", color,
           background_selected, tenths / 10, tenths % 10);
  picture.Write(23, 2, pair, 0x07);
  picture.Blank(1, 24, 80, 24, 0x70);
  picture.Write(24, 2, "Color " + std::to_string(color) + " " + ColorName(color).text, 0x70);
  for (int c = 0; c < 3; ++c) {
    char text[16];
    // Six characters at every seventh column, so a gap of 0x70 stays between the components. Green
    // takes columns 27 to 32.
    snprintf(text, sizeof text, " %c %-3d", "RGB"[c], PalComponent(work_pal[color], c));
    picture.Write(24, 20 + 7 * c, text, c == comp ? 0x0F : 0x70);
  }
  picture.Write(24, 42, "Del/Ins Up/Down Left/Right Alt-U/E Esc", 0x70);
  return picture;
}

// The editing keys and the mouse on the page: green (0 42 0) selected and raised, then light
// blue picked by its row's number, its red stepped by the wheel, green picked on the status
// line; the right button leaves, and the main screen shows the selection made there.
TEST_F(ScreensTest, ContrastPageEditsCellByCell) {
  using platform::MouseAction;
  struct Case {
    const char* name;
    std::vector<virtual_pc::UserInput> inputs;
    // What should be selected at the end: the colour 0 to 15, and the component, 0 for red, 1 for
    // green and 2 for blue.
    int color, comp;
    platform::Rgb6 shown;  // the colour selected at the end, as the VGA shows it
    int background;        // the pair's
  };
  const Case cases[] = {
      {"keys", {kAltK, keys::kDel, keys::kDel, keys::kLeft, keys::kPgUp}, 2, 0, {2, 43, 1}, 0},
      {"undo", {kAltK, keys::kDel, keys::kDel, keys::kLeft, keys::kPgUp, Char('u')}, 2, 0,
       {1, 42, 0}, 0},
      {"mouse",
       {kAltK, MouseAt(MouseAction::kPress, 12, 9), MouseAt(MouseAction::kWheelUp, 10, 40),
        MouseAt(MouseAction::kPress, 24, 28)},
       9, 1, {22, 21, 63}, 0},
      {"a pair", {kAltK, MouseAt(MouseAction::kPress, 5, 45)}, 8, 0, {21, 21, 21}, 2},
      {"Tab and Shift-Tab", {kAltK, Char('\t'), Char('\t'), Char('\t'), 0x0F00}, 0, 0, {0, 0, 0}, 2},
  };
  Cells main_screen = MainScreenAfter({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Each input is a burst of its own, arriving after the one before has been taken.
    for (const virtual_pc::UserInput& input : c.inputs) pc().arrivals.push_back({input});
    EXPECT_FALSE(virtual_pc::RunProgram().exited);
    // In the keys case green starts as 0 42 0, Left raises red to 1 and PageUp raises all three,
    // giving 2 43 1; undo takes PageUp back as one step, giving 1 42 0. The click at row 5, column
    // 45 falls on row 3 + 2 and in the columns 43 to 46 of text colour 8, so it picks 8 on 2.
    EXPECT_EQ(pc().vga.ShownColor(c.color), c.shown);
    ExpectScreen(ContrastPage(main_screen, c.color, c.comp, c.background));
  }
  SetUp();
  // Index 2 is the mouse case; a case put in front of it would change what is replayed here.
  for (const virtual_pc::UserInput& input : cases[2].inputs) pc().arrivals.push_back({input});
  pc().arrivals.push_back({MouseAt(MouseAction::kPress, 10, 40, platform::kRightButton)});
  virtual_pc::RunProgram();
  // The main screen writes the colour's number in brackets, which the contrast page does not, so
  // this text also shows that the page was left.
  EXPECT_EQ(pc().TextAt(8, 31, 16), "Color (9) LtBlue");
  EXPECT_EQ(cur_comp, 1);
}

// The colour-vision key on both pages: each press of d turns to the next simulation, which the
// DAC shows and the status line names while work_pal stays the DOS palette; an edit goes to
// work_pal and is shown simulated; Escape gives the DAC work_pal back. On the contrast page the
// ratios are those of the simulated colours.
TEST_F(ScreensTest, ColorVisionShowsOnlyWhileOnThePage) {
  struct Case {
    const char* name;
    // The key that opens the page: scan code 0x19 is Alt-P for the preview, kAltK is the contrast
    // page.
    Keystroke page;
    int presses;  // of d
    Vision vision;
    const char* legend;
  };
  const Case cases[] = {
      {"preview, protanopia", Extended(0x19), 1, Vision::kProtanopia,
       "Protanopia view   Alt-D next  Esc"},
      {"contrast, deuteranopia", kAltK, 2, Vision::kDeuteranopia,
       "Deuteranopia view Alt-D next  Esc"},
      {"preview, tritanopia", Extended(0x19), 3, Vision::kTritanopia,
       "Tritanopia view   Alt-D next  Esc"},
      {"contrast, normal again", kAltK, 4, Vision::kNormal, "Del/Ins Up/Down Left/Right Alt-U/E Esc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Blue selected and its red raised before the simulation, its green after it.
    std::vector<Keystroke> typed = {c.page, keys::kDel, keys::kLeft};
    // Alternates between the plain letter and Alt-D, scan code 0x20, so both forms of the key are
    // used from two presses on.
    for (int i = 0; i < c.presses; ++i) typed.push_back(i % 2 ? Extended(0x20) : Char('d'));
    // Down moves from red to green, and the Left after it raises green while the simulation is on.
    typed.push_back(keys::kDown);
    typed.push_back(keys::kLeft);
    EXPECT_FALSE(RunPaledit(typed).exited);
    // DOS blue, 0 0 42, with one step of red and one of green. The edit must be stored as made,
    // not as the simulation shows it.
    const Pal_rec blue{1, 1, 1, 42};
    EXPECT_EQ(work_pal[1].r, blue.r);
    EXPECT_EQ(work_pal[1].g, blue.g);
    EXPECT_EQ(work_pal[1].b, blue.b);
    for (int i = 0; i < 16; ++i) {
      // The expected colour is computed from the edited palette, so a screen still showing the
      // simulation from before the edit would fail.
      Pal_rec seen = SeenWith(c.vision, work_pal[i]);
      EXPECT_EQ(pc().vga.ShownColor(i), (platform::Rgb6{uint8_t(seen.r), uint8_t(seen.g),
                                                        uint8_t(seen.b)}))
          << "colour " << i;
    }
    std::string legend = c.legend;
    // The blanks up to 38 columns matter: the simulation legends are shorter than the normal one,
    // whose end must not remain. A legend longer than 38 would make the subtraction wrap.
    EXPECT_EQ(pc().TextAt(24, 42, 38), legend + std::string(38 - legend.size(), ' '));
    if (c.page == kAltK) {
      // Red text on green, whose ratio the deficiency changes.
      Contrast contrast = ContrastOf(SeenWith(c.vision, work_pal[4]), SeenWith(c.vision, work_pal[2]));
      if (c.vision != Vision::kNormal) {
        // Makes sure the check below can tell the two apart; with equal ratios it would pass even
        // if the page ignored the simulation.
        EXPECT_NE(contrast.tenths, ContrastOf(work_pal[4], work_pal[2]).tenths);
      }
      char number[16];
      snprintf(number, sizeof number, "%d.%d", contrast.tenths / 10, contrast.tenths % 10);
      // Text 4 on background 2: row 3 + 2 = 5 and column 12 + 4 * 4 = 28, where the number follows
      // its mark. One decimal is right only for ratios under 10.
      EXPECT_EQ(pc().TextAt(5, 28, 3), number);
    }
    SetUp();
    // The whole sequence is typed again on a fresh machine with Escape added, so that the colours
    // after leaving can be compared with work_pal itself.
    typed.push_back(keys::kEscape);
    EXPECT_FALSE(RunPaledit(typed).exited);
    // Leaving the page ends the simulation but keeps the edit made under it.
    EXPECT_EQ(work_pal[1].g, blue.g);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(pc().vga.ShownColor(i), (platform::Rgb6{uint8_t(work_pal[i].r), uint8_t(work_pal[i].g),
                                                        uint8_t(work_pal[i].b)}))
          << "colour " << i << " after Escape";
    }
  }
}

}  // namespace
