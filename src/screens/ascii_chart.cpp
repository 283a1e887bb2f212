#include "screens/ascii_chart.h"

#include "core/messages.h"
#include "kit/far_data.h"
#include "kit/keyboard.h"
#include "kit/mouse.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/windows.h"

namespace {

// FlexInWin attributes: 01h selects the code's digits, 02h the character, 03h the names.
const uint8_t ascii_chart_attrs[4] = {0x07, 0x07, 0x0B, 0x0F};
constexpr char kToDigits = '\x01';
constexpr char kToCharacter = '\x02';
constexpr char kToNames = '\x03';

constexpr uint8_t kHeadingAttr = 0x0A;
constexpr uint8_t kPromptAttr = 0x0E;

struct ControlRow {
  char key_name[10];
  char mnemonic[4];
};
// Codes 0..32, out of the DOS program's segment.
PALEDIT_FAR_DATA const ControlRow control_rows[33] = {
    {"", "NUL"},         {"", "SOH"},         {"", "STX"},         {"", "ETX"},
    {"", "EOT"},         {"", "ENQ"},         {"", "ACK"},         {"Beep", "BEL"},
    {"BackSpace", "BS"}, {"Tab", "HT"},       {"LineFeed", "LF"},  {"Home", "VT"},
    {"FormFeed", "FF"},  {"Return", "CR"},    {"", "SO"},          {"", "SI"},
    {"", "DLE"},         {"", "DC1"},         {"", "DC2"},         {"", "DC3"},
    {"", "DC4"},         {"", "NAK"},         {"", "SYN"},         {"", "ETB"},
    {"", "CAN"},         {"", "EM"},          {"", "SUB"},         {"", "ESC"},
    {"CursorRt", "FS"},  {"CursorLt", "GS"},  {"CursorUp", "RS"},  {"CursorDn", "US"},
    {"Space", ""},
};

// The left block holds codes 0..16, the right one 17..32; the right one's key names are
// one column narrower.
constexpr int kLeftColumn = 4;
constexpr int kRightColumn = 40;
constexpr int kLastLeftCode = 16;
constexpr int kCharacterOffset = 7;  // the character cell within a row

constexpr int kCharacterRows = 8;     // window rows 3, 5, .. 17
constexpr int kCharacterColumns = 7;  // window columns 6, 15, .. 60
constexpr int kFirstCharacterCode = 33;
constexpr int kCharacterPages = 4;

ShortStr ThreeDigits(int code) { return PadLeftWith(LongToStr(code), 3, '0'); }

// Waits for a key and says whether it is Escape. An extended key counts by its scan code.
bool ReadKeyIsEscape() { return WaitPageKey() == kEscapeChar; }

void WriteControlRow(int code) {
  bool left = code <= kLastLeftCode;
  int row = left ? 3 + code : code - 14;
  int column = left ? kLeftColumn : kRightColumn;
  ControlRow entry;
  ReadFarData(&control_rows[code], &entry, sizeof entry);

  ShortStr text = ThreeDigits(code) + "    ";
  // 01h..03h would switch attributes instead of showing: those rows leave the character
  // cell blank and put the character there afterwards.
  bool is_switch_code = code >= 1 && code <= 3;
  if (!is_switch_code) {
    text += kToCharacter;
    text += static_cast<char>(code);
  }
  text += kToNames;
  if (is_switch_code) text += ' ';
  text += "  ";
  text += PadRight(entry.key_name, left ? 9 : 8);
  text += "  ";
  text += PadRight(entry.mnemonic, 3);
  FlexInWin(text, row, column, ascii_chart_attrs);
  if (is_switch_code) {
    ShortStr character;
    character += static_cast<char>(code);
    WriteInWin(character, row, column + kCharacterOffset, ascii_chart_attrs[2]);
  }
}

// Draws the control page and waits; true when Escape was pressed.
bool ControlPage() {
  ClearWindow();
  // Window row 21 is the bottom frame line; the character pages leave it alone.
  WriteInWin("Press any key for next color - ESC to exit", 21, 16, kPromptAttr);
  WriteInWin("Ascii  Ascii         Control", 1, 4, kHeadingAttr);
  WriteInWin("Value  Character     Character", 2, 4, kHeadingAttr);
  WriteInWin("Ascii  Ascii        Control", 1, 40, kHeadingAttr);
  WriteInWin("Value  Character    Character", 2, 40, kHeadingAttr);
  for (int left = 0; left <= kLastLeftCode; ++left) {
    WriteControlRow(left);
    int right = left + kLastLeftCode + 1;
    if (right <= 32) WriteControlRow(right);
  }
  return ReadKeyIsEscape();
}

// Draws the four character pages one after the other; true when Escape was pressed.
bool CharacterPages() {
  int code = kFirstCharacterCode;
  ClearWindow();
  for (int page = 1; page <= kCharacterPages; ++page) {
    for (int r = 0; r < kCharacterRows; ++r) {
      for (int c = 0; c < kCharacterColumns; ++c) {
        // The last page has one place more than there are codes; it stays empty.
        if (code <= 255) {
          ShortStr text;
          text += kToCharacter;
          text += static_cast<char>(code);
          text += kToDigits;
          text += ' ';
          text += ThreeDigits(code);
          text += "  ";
          FlexInWin(text, 3 + 2 * r, 6 + 9 * c, ascii_chart_attrs);
        }
        ++code;
      }
    }
    uint8_t key = WaitPageKey();
    ClearWindow();
    if (key == kEscapeChar) return true;
  }
  return false;
}

}  // namespace

void ShowAsciiChart() {
  SetFrameStyle(2);
  HideCursor();
  WinHandle window;
  if (!WinOpen(window, 4, 3, 76, 24, true, true, true, 0x00, 0x08, 0x0F, " ASCII Chart ")) {
    FatalExit();
  }
  while (!ControlPage() && !CharacterPages()) {
  }
  WinClose(window);
}
