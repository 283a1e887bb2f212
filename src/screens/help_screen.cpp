#include "screens/help_screen.h"

#include "core/messages.h"
#include "core/palette.h"
#include "kit/far_data.h"
#include "kit/keyboard.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/windows.h"

namespace {

constexpr uint8_t kWindowAttr = 0x3B;  // light cyan on cyan, also the lit edges of the boxes
constexpr uint8_t kShadowAttr = 0x30;  // black on cyan: the frame and the dark box edges
constexpr uint8_t kCommandAttr = 0x3F;
constexpr uint8_t kAltKeyAttr = 0x3A;
constexpr uint8_t kPage2Attr = 0x3E;
constexpr uint8_t kPromptAttr = 0x31;

// The boxes span screen columns 6..74; every line starts at window column 4 (screen column 8).
constexpr int kBoxLeft = 6;
constexpr int kBoxRight = 74;
constexpr int kLineColumn = 4;

// The lines stay out of the DOS program's segment, each read when it is drawn.
struct HelpLine {
  uint8_t row;  // window row
  uint8_t attr;
  char text[70];
};

// 1Bh, 1Ah, 18h and 19h are the arrow glyphs ← → ↑ ↓.
PALEDIT_FAR_DATA const HelpLine kUpperLines[] = {
    {2, kCommandAttr, "F1 Help             - This Help Screen. "},
    {3, kCommandAttr, "F2 Save             - Save palette to disk as Filename.<PAL>."},
    {4, kCommandAttr, "F3 .COM             - Save palette to disk as Filename.<COM>."},
    {5, kCommandAttr, "F4 Load             - Load a previously saved palette from disk."},
    {6, kCommandAttr, "F5 Reset            - Reset selected color to current palette."},
    {7, kCommandAttr, "F6 ResetAll         - Reset all colors to current palette."},
    {8, kCommandAttr, "F7 Default          - Reset all colors to DOS default."},
    {9, kCommandAttr, "F8 Select palette   - Select a resident palette."},
    {10, kCommandAttr, "F9 ASCII Chart      - Display ASCII character chart."},
    {11, kCommandAttr, "F10 Quit            - Quit program, palette changes preserved."},
    {13, kAltKeyAttr, "ALT-C  Color Chart  - Display color chart."},
    {14, kAltKeyAttr, "ALT-S  Save Code    - Save palette as PASCAL Const statement."},
};
PALEDIT_FAR_DATA const HelpLine kLowerLines[] = {
    {16, kCommandAttr, "INS,DEL (or) Ctrl\x1B\x1A - Select 1 of 16 palette colors."},
    {17, kCommandAttr, "    PageUp/PageDown - Intensity, changes all 3 color values."},
    {18, kCommandAttr, "                 \x1B\x1A - Increase or decrease color value."},
    {19, kCommandAttr, "                 \x18\x19 - Select Red/Green/Blue color component."},
};
// Longer than the ALT-C and ALT-S lines they replace, so nothing of those is left.
PALEDIT_FAR_DATA const HelpLine kPage2Lines[] = {
    {13, kPage2Attr, "ALT-R  Random Color - Set palette to random colors.                "},
    {14, kPage2Attr, "ALT-G  Convert2Gray - Convert color palette to gray.                "},
};

// The keys added to the program: its own commands, the mouse, and the second keys of every
// command for terminals that keep a key for themselves. Drawn as the first two pages are.
PALEDIT_FAR_DATA const HelpLine kPage3Lines[] = {
    {2, kCommandAttr, "ALT-H  Help         - This Help Screen, as F1."},
    {3, kCommandAttr, "ALT-K  Contrast     - Contrast of each color on each other color."},
    {4, kCommandAttr, "ALT-P  Preview      - The palette on everyday terminal screens."},
    {5, kCommandAttr, "ALT-V  Color Value  - Type color: #RRGGBB or red green blue."},
    {6, kCommandAttr, "ALT-U  Undo         - Take back the last palette change."},
    {7, kCommandAttr, "ALT-E  Redo         - Give back a change taken back."},
    {8, kCommandAttr, "ALT-X  Quit         - Quit program, as F10."},
    {9, kCommandAttr, "ALT-K and ALT-P     - Edit there with the keys of the main screen."},
    {10, kCommandAttr, "Mouse  Click, drag  - Select color, set slider, run a key below."},
    {11, kCommandAttr, "       Wheel        - Step a slider; on ALT-K, the one selected."},
    {12, kCommandAttr, "ALT-W  Write Theme  - Save into the theme paledit was started on."},
    // Between the boxes as ALT-C and ALT-S are on the first page; the heading of the second
    // keys moves down to the row just above their box.
    {13, kAltKeyAttr, "ALT-D  Color Vision - On ALT-K and ALT-P: protan, deutan, tritan."},
    {14, kAltKeyAttr, "Second keys, for terminals that keep some keys for themselves:"},
    {16, kCommandAttr, "    1..9, 0         - F1..F9, F10."},
    {17, kCommandAttr, "    A..Z            - ALT with that letter: G is ALT-G."},
    {18, kCommandAttr, "    ? or H          - Help.            Q or X - Quit."},
    {19, kCommandAttr, "    U and E         - Undo and redo on ALT-K and ALT-P too."},
};

// The designer's keys: the pair raised on the contrast page, the sliders as lightness, chroma
// and hue, the whole palette adjusted. Drawn as the third page is.
PALEDIT_FAR_DATA const HelpLine kPage4Lines[] = {
    {2, kCommandAttr, "ALT-L  L C H        - Sliders: lightness, chroma, hue (OKLCH)."},
    {3, kCommandAttr, "                      ALT-L again: red, green, blue."},
    {4, kCommandAttr, "ALT-J  Adjust all   - Lightness, chroma or hue of colors 1-15."},
    {5, kCommandAttr, "ALT-A  Raise pair   - On ALT-K: the pair's text color to 4.5:1,"},
    {6, kCommandAttr, "                      by the least lightness, hue kept."},
    {7, kCommandAttr, "TAB    Background   - On ALT-K: the pair's background; Shift-TAB"},
    {8, kCommandAttr, "                      back. A click on a ratio picks its pair."},
    {9, kCommandAttr, "Each change is one step for ALT-U and ALT-E."},
    // Rows 11 and 12 hold the lines of the terminal's own colours, where it reported them.
    {10, kCommandAttr, "ALT-I  Install      - Keep the palette in new terminal windows."},
    {13, kAltKeyAttr, "Second keys: L, J, A and I, as on the third page."},
    {16, kCommandAttr, "    In L C H     \x1B\x1A - More or less of the selected one."},
    {17, kCommandAttr, "    PageUp/PageDown - Lightness."},
    {18, kCommandAttr, "    In ALT-J     \x18\x19 - Choose; \x1B\x1A less or more; Enter, Esc."},
};

#ifndef PALEDIT_NO_DEFAULT_COLORS
// The terminal's own colours, on the fourth page where the terminal said one of them at least.
PALEDIT_FAR_DATA const HelpLine kOwnColorLines[] = {
    {11, kCommandAttr, "ALT-O  Own colors   - The terminal's text, background and cursor"},
    {12, kCommandAttr, "                      colors; Ins/Del among them, ALT-O back."},
};
#endif

template <int N>
void WriteLines(const HelpLine (&lines)[N]) {
  for (const HelpLine& far_line : lines) {
    HelpLine line;
    ReadFarData(&far_line, &line, sizeof line);
    WriteInWin(line.text, line.row, kLineColumn, line.attr);
  }
}

// A box lit from the upper right: the top edge after its first corner, the right edge and the
// lower-right corner turn light, the rest stays dark.
void DrawShadedBox(int top, int bottom) {
  DrawBox(kBoxLeft, top, kBoxRight, bottom, kShadowAttr, single_line_frame);
  SetAttrAt(kBoxRight - kBoxLeft, top, kBoxLeft + 1, kWindowAttr);
  WriteDown(RepeatChar(static_cast<char>(single_line_frame.vertical), bottom - top - 1), top + 1,
            kBoxRight, kWindowAttr);
  SetAttrAt(1, bottom, kBoxRight, kWindowAttr);
}

void DrawBoxes() {
  DrawShadedBox(4, 15);
  DrawShadedBox(18, 23);
}

// Turns the page once a key is pressed after it appeared, not for one typed ahead.
void NextPage() {
  WaitAnyKey();
  FlushKeyboard();
}

}  // namespace

void ShowHelp() {
  SetFrameStyle(1);
  WinHandle window;
  if (!WinOpen(window, 4, 3, 76, 24, true, true, true, kWindowAttr, kShadowAttr, kWindowAttr,
               " HELP ")) {
    FatalExit();
  }
  DrawBoxes();
  WriteLines(kUpperLines);
  WriteLines(kLowerLines);
  // Window row 21 is the bottom frame line: the prompt stands on the frame.
  WriteCentered("Press any key to continue.", 21, kPromptAttr);

  NextPage();
  WriteLines(kPage2Lines);
  NextPage();
  // The third page on a clean inside; the frame and its prompt stay.
  ClearWindow();
  DrawBoxes();
  WriteLines(kPage3Lines);
  NextPage();
  ClearWindow();
  DrawBoxes();
  WriteLines(kPage4Lines);
#ifndef PALEDIT_NO_DEFAULT_COLORS
  for (int i = 0; i < kDefaultColorCount; ++i) {
    if (default_known[i]) {
      WriteLines(kOwnColorLines);
      break;
    }
  }
#endif
  WaitAnyKey();

  WinClose(window);
  FlushKeyboard();
}
