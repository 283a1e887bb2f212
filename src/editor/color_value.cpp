#include "editor/color_value.h"

#include "core/messages.h"
#include "kit/line_editor.h"
#include "kit/strings.h"
#include "kit/windows.h"

namespace {

constexpr int kValueLength = 11;  // "63, 63, 63"

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = UpCase(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHex(const ShortStr& text, int16_t value[3]) {
  if (text.Length() != 7) return false;
  for (int comp = 0; comp < 3; ++comp) {
    int high = HexDigit(text[1 + 2 * comp]);
    int low = HexDigit(text[2 + 2 * comp]);
    if (high < 0 || low < 0) return false;
    // The nearest DAC level; no 8-bit value lies halfway between two.
    value[comp] = static_cast<int16_t>(((high * 16 + low) * 63 + 127) / 255);
  }
  return true;
}

bool ParseDecimals(const ShortStr& text, int16_t value[3]) {
  int at = 0;
  for (int comp = 0; comp < 3; ++comp) {
    if (comp > 0) {
      // Blanks, with at most one comma among them.
      int separator_start = at;
      bool comma = false;
      while (at < text.Length() && (text[at] == ' ' || (text[at] == ',' && !comma))) {
        comma = comma || text[at] == ',';
        ++at;
      }
      if (at == separator_start) return false;
    }
    int digits_start = at;
    int number = 0;
    while (at < text.Length() && text[at] >= '0' && text[at] <= '9') {
      number = number * 10 + (text[at++] - '0');
      if (number > 63) return false;
    }
    if (at == digits_start) return false;
    value[comp] = static_cast<int16_t>(number);
  }
  return at == text.Length();
}

}  // namespace

bool ParseColorValue(const ShortStr& text, Pal_rec& entry) {
  int16_t value[3];
  bool parsed = !text.Empty() && text[0] == '#' ? ParseHex(text, value) : ParseDecimals(text, value);
  if (!parsed) return false;
  entry.r = value[0];
  entry.g = value[1];
  entry.b = value[2];
  return true;
}

bool ColorValueDialog(int color) {
  WinHandle window;
#ifndef PALEDIT_NO_DEFAULT_COLORS
  if (IsDefaultColor(color)) {
    OpenLineDialog(window, 44, kValueLength,
                   ShortStr(" ") + default_names[color - kFirstDefaultColor] + " ");
  } else
#endif
  {
    OpenLineDialog(
        window, 44, kValueLength,
        ShortStr(" Color ") + LongToStr(color) + " " + TrimRight(ColorName(color).text) + " ");
  }
  ShortStr text;
  bool escaped;
  EditLine("#RRGGBB or R G B: ", 19, 12, kValueLength, kLineDialogAttr, kLineDialogFieldAttr,
           kLineDialogFieldAttr, escaped, text);
  WinClose(window);
  if (escaped || text.Empty()) return false;
  if (!ParseColorValue(text, SelectedEntry(color))) {
    ErrorWindow(ShortStr("Not #RRGGBB or three numbers 0 to 63: ") + text);
    return false;
  }
  return true;
}
