#include "screens/color_chart.h"

#include "core/messages.h"
#include "core/palette.h"
#include "kit/keyboard.h"
#include "kit/mouse.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/windows.h"

namespace {

// One blank, four light shades, four full blocks, three blanks, the words and one blank: the
// shades and blocks show the foreground over the background in different proportions.
const char* const sample_text = " \xB0\xB0\xB0\xB0\xDB\xDB\xDB\xDB   SAMPLE TEXT... ";

constexpr uint8_t kFieldAttr = 0x07;
constexpr uint8_t kPromptAttr = 0x0E;

// Window columns of the three fields of a line. The sample starts on the last blank of the
// decimal field, which therefore shows in the line's attribute.
constexpr int kDecimalColumn = 3;
constexpr int kSampleColumn = 12;
constexpr int kHexColumn = 62;
// A foreground name of up to 9 characters, "/on/" and a stored 9-character background name.
constexpr int kColorTextWidth = 22;

void WriteChartLine(int row, uint8_t chart_attr, int foreground, int background) {
  WriteInWin(ShortStr(" Dec:") + PadRight(LongToStr(chart_attr), 3) + "  ", row, kDecimalColumn,
             kFieldAttr);
  ShortStr colors = TrimRight(ColorName(foreground).text) + "/on/" + ColorName(background).text;
  WriteInWin(ShortStr(sample_text) + " " + PadRight(colors, kColorTextWidth), row, kSampleColumn,
             chart_attr);
  WriteInWin(ShortStr(" Hex:") + HexByte(chart_attr) + "  ", row, kHexColumn, kFieldAttr);
}

}  // namespace

void ShowColorChart() {
  SetFrameStyle(2);
  HideCursor();
  uint8_t chart_attr = 0;
  WinHandle window;
  if (!WinOpen(window, 4, 3, 76, 23, true, true, true, 0x00, 0x07, 0x0F, " Color Chart ")) {
    FatalExit();
  }
  // The last row of the inside; the chart lines stay above it.
  WriteInWin("Press any key for next color - ESC to exit", 19, 16, kPromptAttr);
  for (;;) {
    for (int background = 0; background < 16; ++background) {
      for (int foreground = 0; foreground < 16; ++foreground) {
        WriteChartLine(foreground + 2, chart_attr, foreground, background);
        ++chart_attr;  // wraps from 255 to 0 with the cycle of pages
      }
      if (WaitPageKey() == kEscapeChar) {
        WinClose(window);
        return;
      }
    }
  }
}
