#include "screens/help_screen.h"

#include "core/messages.h"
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

struct HelpLine {
  int row;  // window row
  uint8_t attr;
  const char* text;
};

// 1Bh, 1Ah, 18h and 19h are the arrow glyphs ← → ↑ ↓.
const HelpLine kUpperLines[] = {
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
const HelpLine kLowerLines[] = {
    {16, kCommandAttr, "INS,DEL (or) Ctrl\x1B\x1A - Select 1 of 16 palette colors."},
    {17, kCommandAttr, "    PageUp/PageDown - Intensity, changes all 3 color values."},
    {18, kCommandAttr, "                 \x1B\x1A - Increase or decrease color value."},
    {19, kCommandAttr, "                 \x18\x19 - Select Red/Green/Blue color component."},
};
// Longer than the ALT-C and ALT-S lines they replace, so nothing of those is left.
const HelpLine kPage2Lines[] = {
    {13, kPage2Attr, "ALT-R  Random Color - Set palette to random colors.                "},
    {14, kPage2Attr, "ALT-G  Convert2Gray - Convert color palette to gray.                "},
};

template <int N>
void WriteLines(const HelpLine (&lines)[N]) {
  for (const HelpLine& line : lines) WriteInWin(line.text, line.row, kLineColumn, line.attr);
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

}  // namespace

void ShowHelp() {
  SetFrameStyle(1);
  WinHandle window;
  if (!WinOpen(window, 4, 3, 76, 24, true, true, true, kWindowAttr, kShadowAttr, kWindowAttr,
               " HELP ")) {
    FatalExit();
  }
  DrawShadedBox(4, 15);
  WriteLines(kUpperLines);
  DrawShadedBox(18, 23);
  WriteLines(kLowerLines);
  // Window row 21 is the bottom frame line: the prompt stands on the frame.
  WriteCentered("Press any key to continue.", 21, kPromptAttr);

  WaitAnyKey();
  // Page 2 waits for a key pressed after it appeared, not for one typed ahead.
  FlushKeyboard();
  WriteLines(kPage2Lines);
  WaitAnyKey();

  WinClose(window);
  FlushKeyboard();
}
