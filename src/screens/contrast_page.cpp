#include "screens/contrast_page.h"

#include "core/messages.h"
#include "kit/far_data.h"
#include "kit/mouse.h"
#include "kit/palette_hardware.h"
#include "kit/scan_codes.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/windows.h"
#include "screens/color_vision.h"
#include "screens/oklch.h"
#include "screens/page_editing.h"

namespace {

// Relative luminance plus WCAG's 0.05 for the light around the screen, times 10^13: the
// weights 0.2126, 0.7152 and 0.0722 are exact in ten-thousandths.
uint64_t LitLuminance(const Pal_rec& color) {
  return 2126ull * LinearLight(color.r) + 7152ull * LinearLight(color.g) +
         722ull * LinearLight(color.b) + 500000000000ull;
}

constexpr uint8_t kTextAttr = 0x07;
constexpr uint8_t kTitleAttr = 0x0F;
constexpr uint8_t kSelectedAttr = 0x70;  // the selected colour's labels: black on light grey
constexpr int kLabelRow = 2;             // the text colours' numbers
constexpr int kFirstGridRow = 3;         // background 0; background b on row 3 + b
constexpr int kLabelColumn = 6;          // the backgrounds' numbers, as wide as a cell
constexpr int kFirstGridColumn = 11;     // text 0; text t from column 11 + 4 t
// The mark, then the number right-aligned in three: one decimal under 10, from there on whole
// (a ratio of 10 passes every threshold), so that the labels of the rows fit beside 16 columns.
constexpr int kCellWidth = 4;

const char kMarks[3] = {' ', '!', '\x13'};  // ‼ under 3:1

constexpr int kPairRow = 23;  // the selected pair, between the notes and the status line

// The selected pair's background, black each time the page opens; the text colour is the
// page's selected colour.
int pair_background;

// Lightness in steps of 1/256, fine enough that the least step reaching a ratio is seldom
// more than one of the 64 levels away.
constexpr int32_t kLightnessStep = kOkOne / 256;
// Below this chroma a colour is taken for grey: its hue is noise.
constexpr int32_t kGreyChroma = kOkOne / 100;
// 2 degrees, less the arithmetic's own error in a hue (under 0.1 degree where chroma is 0.01).
constexpr uint16_t kHueSlack = 65536 / 180 - 18;

bool HueKept(const Oklch& was, const Pal_rec& color) {
  if (was.c < kGreyChroma) return true;
  Oklch now = OklchOf(color);
  uint16_t turn = static_cast<uint16_t>(now.h - was.h);
  return now.c >= kGreyChroma && (turn <= kHueSlack || turn >= 65536 - kHueSlack);
}


// The page's texts, out of the DOS program's segment: the title, the notes, the pair's words.
struct PageLine {
  uint8_t row;
  char text[79];
};
PALEDIT_FAR_DATA const PageLine kPageLines[] = {
    {1, "Contrast of each color as text (columns) on each color as background (rows)"},
    {20, "WCAG 2 ratios from 1.0 (text in its background's color) to 21.0 (black and"},
    {21, "white). Text wants 4.5 or more; large text and symbols 3."},
    {22, "!  under 4.5        \x13  under 3        from 10 on, whole numbers"},
    {kPairRow,
     "Pair     on         .0:1    Tab/Shift-Tab background    Alt-A raise to 4.5:1"},
};

int GridColumn(int text) { return kFirstGridColumn + kCellWidth * text; }

void DrawLabel(int number, int row, int column, int selected) {
  WriteAt(PadLeftWith(LongToStr(number), kCellWidth, ' '), row, column,
          number == selected ? kSelectedAttr : kTextAttr);
}

#ifndef PALEDIT_NO_DEFAULT_COLORS
constexpr int kOwnPairRow = 19;  // below the grid, where the terminal said its own colours

// The pair users read most: the terminal's own text on its own background, in those colours,
// with its ratio and mark.
void DrawOwnPair() {
  if (!default_known[platform::kTextColor] || !default_known[platform::kBackgroundColor]) return;
  const char* const kWords = " The terminal's own text on its own background ";
  WriteAt(kWords, kOwnPairRow, 6, kTextAttr);
  ShowDefaultColorAt(platform::kTextColor, kOwnPairRow, 6, 48);
  Contrast contrast =
      ContrastOf(work_defaults[platform::kTextColor], work_defaults[platform::kBackgroundColor]);
  FillAt(1, kMarks[static_cast<int>(contrast.grade)], kOwnPairRow, 55, kTextAttr);
  WriteAt(ShortStr(" ") + LongToStr(contrast.tenths / 10) + "." + LongToStr(contrast.tenths % 10) +
              ":1  ",
          kOwnPairRow, 56, kTextAttr);
}
#endif

// The ratios of the colours as the screen shows them now (as seen with a colour-vision
// deficiency while one is simulated), with the selected colour's row and column marked.
void DrawGrid(int color, int, const Pal_table& shown) {
  // "Pair  15 on  0   4.5:1", the words drawn with the page.
  DrawLabel(color, kPairRow, 6, -1);
  DrawLabel(pair_background, kPairRow, 13, -1);
#ifndef PALEDIT_NO_DEFAULT_COLORS
  DrawOwnPair();
#endif
  int tenths = ContrastOf(shown[color], shown[pair_background]).tenths;
  WriteAt(PadLeftWith(LongToStr(tenths / 10), 5, ' '), kPairRow, 17, kTextAttr);
  WriteAt(LongToStr(tenths % 10), kPairRow, 23, kTextAttr);
  for (int background = 0; background < 16; ++background) {
    int row = kFirstGridRow + background;
    DrawLabel(background, kLabelRow, GridColumn(background), color);  // as a text colour
    DrawLabel(background, row, kLabelColumn, color);
    for (int text = 0; text < 16; ++text) {
      Contrast contrast = ContrastOf(shown[text], shown[background]);
      int tenths = contrast.tenths;
      ShortStr number = tenths < 100 ? LongToStr(tenths / 10) + "." + LongToStr(tenths % 10)
                                     : LongToStr((tenths + 5) / 10);
      // The selected pair's mark is lit.
      FillAt(1, kMarks[static_cast<int>(contrast.grade)], row, GridColumn(text),
             text == color && background == pair_background ? kSelectedAttr : kTextAttr);
      WriteAt(PadLeftWith(number, kCellWidth - 1, ' '), row, GridColumn(text) + 1,
              static_cast<uint8_t>(background << 4 | text));
    }
  }
}

// A click on a colour's number selects it, and one on a pair that pair.
void ClickOnGrid(const MouseEvent& mouse, int& color, int&) {
  int text = (mouse.column - kFirstGridColumn) / kCellWidth;
  int background = mouse.row - kFirstGridRow;
  if (mouse.column >= kFirstGridColumn && text < 16 && mouse.row >= kLabelRow &&
      background < 16) {
    color = text;
    if (background >= 0) pair_background = background;
  } else if (mouse.column >= kLabelColumn && mouse.column < kFirstGridColumn &&
             background >= 0 && background < 16) {
    color = background;
  }
}

// Tab and Shift-Tab choose the pair's background; Alt-A raises the pair.
bool PairKey(uint8_t character, uint8_t scan_code, int& color, int&) {
  if (scan_code == kTab) {
    pair_background = (pair_background + (character == 0 ? 15 : 1)) % 16;
    return true;
  }
  if (scan_code != kAltA) return false;
  Pal_rec raised;
  if (color == pair_background) {
    NoticeWindow("Text and background are the same color.");
  } else if (ContrastOf(work_pal[color], work_pal[pair_background]).grade ==
             ContrastGrade::kEnough) {
    Beep(1);  // already 4.5:1 or more: nothing to do
  } else if (!RaiseContrast(work_pal[color], work_pal[pair_background], raised)) {
    NoticeWindow("No lightness of this hue reaches 4.5:1.");
  } else {
    work_pal[color] = raised;
    ApplyEntry(color);
  }
  return true;
}

}  // namespace

bool RaiseContrast(const Pal_rec& text, const Pal_rec& background, Pal_rec& raised) {
  Oklch lch = OklchOf(text);
  // Of two changes as small, the one away from the background first: it gains the more.
  int32_t away = lch.l >= OklchOf(background).l ? kLightnessStep : -kLightnessStep;
  for (int32_t change = away; change * away <= kOkOne * kLightnessStep; change += away) {
    for (int side = 0; side < 2; ++side) {
      Oklch moved = lch;
      moved.l += side == 0 ? change : -change;
      if (moved.l < 0 || moved.l > kOkOne) continue;
      Pal_rec candidate = text;
      SetOklch(candidate, moved);
      if (ContrastOf(candidate, background).grade == ContrastGrade::kEnough &&
          HueKept(lch, candidate)) {
        raised = candidate;
        return true;
      }
    }
  }
  return false;
}

Contrast ContrastOf(const Pal_rec& text, const Pal_rec& background) {
  uint64_t a = LitLuminance(text);
  uint64_t b = LitLuminance(background);
  if (a < b) {
    uint64_t lighter = b;
    b = a;
    a = lighter;
  }
  // The ratio a / b rounded to tenths is the n with (2n - 1) b <= 20 a < (2n + 1) b. A 16-bit
  // program has no 64-bit division: a 32-bit one on the top bits comes within one of n.
  int32_t n = static_cast<int32_t>((10 * static_cast<uint32_t>(a >> 20) +
                                    static_cast<uint32_t>(b >> 21)) /
                                   static_cast<uint32_t>(b >> 20));
  while (static_cast<uint64_t>(2 * n + 1) * b <= 20 * a) ++n;
  while (static_cast<uint64_t>(2 * n - 1) * b > 20 * a) --n;
  ContrastGrade grade = a < 3 * b           ? ContrastGrade::kUnder3
                        : 2 * a < 9 * b     ? ContrastGrade::kUnder4_5
                                            : ContrastGrade::kEnough;
  return Contrast{static_cast<int16_t>(n), grade};
}

void ShowContrastPage(int& color, int& comp) {
  WinHandle window;
  if (!WinOpen(window, 1, 1, 80, 25, false, true, true, kTextAttr, kTextAttr, kTextAttr, "")) {
    FatalExit();
  }
  HideCursor();
  pair_background = 0;
  for (const PageLine& far_line : kPageLines) {
    PageLine line;
    ReadFarData(&far_line, &line, sizeof line);
    WriteAt(line.text, line.row, 2, line.row == 1 ? kTitleAttr : kTextAttr);
  }
  EditOnPage(color, comp, DrawGrid, ClickOnGrid, PairKey);
  WinClose(window);
}
