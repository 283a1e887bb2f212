/*
 * Edits a copy of the text in a local Field and writes it back only on Enter, so cancelling needs
 * no undo. Each pass of EditLine's loop redraws the field, waits for a key or the mouse, and
 * applies one change through Type, Remove or a cursor move. Those keep the cursor within
 * LastCursor, and the next Draw scrolls the field to show it.
 */
#include "kit/line_editor.h"

#include "kit/keyboard.h"
#include "kit/mouse.h"
#include "kit/scan_codes.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/windows.h"

bool EditForceUpper;
bool EditTrimResult;
bool EditInsertMode;
int EditFieldWidth;
uint8_t EditFillChar;
bool EditPastEnd;

namespace {

constexpr uint8_t kBackspace = 0x08, kDelete = 0x7F;

struct Field {
  int row, column;  // absolute, first cell
  int cells;        // cells on the screen, the extra one after a full text included
  int max_length;
  uint8_t text_attr, ctrl_attr;
  uint8_t chars[ShortStr::kMaxLength];
  int length;
  int cursor;  // 0..length, and inside the field's cells
  int first;   // the character in the first cell
};

// The last place the cursor may stand: after the text, unless that would leave the field.
int LastCursor(const Field& field) {
  int last = field.length;
  // With EditPastEnd off and max_length 8, a full text stops the cursor at 7, on its last
  // character, while a text of 5 still lets it reach 5.
  if (!EditPastEnd && last >= field.max_length) last = field.max_length - 1;
  return last < 0 ? 0 : last;
}

void Draw(Field& field) {
  // Scrolls no further than needed: with 10 cells and first at 0, a cursor at 12 makes first 3 and
  // lands in the last cell.
  if (field.cursor < field.first) field.first = field.cursor;
  if (field.cursor >= field.first + field.cells) field.first = field.cursor - field.cells + 1;
  for (int cell = 0; cell < field.cells; ++cell) {
    int index = field.first + cell;
    uint8_t character = index < field.length ? field.chars[index] : EditFillChar;
    uint8_t attr = index < field.length && character < 0x20 ? field.ctrl_attr : field.text_attr;
    FillAt(1, static_cast<char>(character), field.row, field.column + cell, attr);
  }
  MoveCursor(field.column + field.cursor - field.first - text_window.left + 1,
             field.row - text_window.top + 1);
}

void Type(Field& field, uint8_t character, bool inserting) {
  if (EditForceUpper) character = UpCase(character);
  // At the end of the text there is nothing to overwrite, so the character is appended in either
  // mode.
  if (inserting || field.cursor == field.length) {
    if (field.length == field.max_length) return;  // full: nothing moves out of the field
    // Runs from the end backwards, so that each character is copied before its place is
    // overwritten.
    for (int i = field.length; i > field.cursor; --i) field.chars[i] = field.chars[i - 1];
    ++field.length;
  }
  field.chars[field.cursor] = character;
  if (field.cursor < LastCursor(field)) ++field.cursor;
}

void Remove(Field& field, int index) {
  // Del with the cursor after the text arrives here with index equal to length and changes
  // nothing.
  if (index < 0 || index >= field.length) return;
  for (int i = index; i + 1 < field.length; ++i) field.chars[i] = field.chars[i + 1];
  --field.length;
  if (field.cursor > LastCursor(field)) field.cursor = LastCursor(field);
}

}  // namespace

void ResetEditSettings() {
  EditForceUpper = false;
  EditTrimResult = false;
  EditInsertMode = true;
  EditFieldWidth = 0;
  EditFillChar = ' ';
  EditPastEnd = true;
}

void EditLine(const ShortStr& prompt, int row, int column, int max_length, uint8_t prompt_attr,
              uint8_t text_attr, uint8_t ctrl_attr, bool& escaped, ShortStr& text) {
  // Keeps the text within the chars array and leaves room for at least one character.
  if (max_length > ShortStr::kMaxLength) max_length = ShortStr::kMaxLength;
  if (max_length < 1) max_length = 1;
  WriteAt(prompt, row, column, prompt_attr);

  Field field;
  field.row = row;
  field.column = column + prompt.Length();
  field.cells = (EditFieldWidth > 0 ? EditFieldWidth : max_length) + (EditPastEnd ? 1 : 0);
  field.max_length = max_length;
  field.text_attr = text_attr;
  field.ctrl_attr = ctrl_attr;
  // A longer text is cut in the copy only; Escape still leaves the caller's text whole.
  field.length = text.Length() < max_length ? text.Length() : max_length;
  for (int i = 0; i < field.length; ++i) field.chars[i] = text[i];
  field.cursor = LastCursor(field);
  field.first = 0;
  // Ins toggles this local copy, so the next call starts from the setting again.
  bool inserting = EditInsertMode;

  for (;;) {
    Draw(field);
    MouseEvent mouse;
    if (WaitForKeyOrMouse(&mouse)) {
      // A click beside the window leaves it, as Escape does.
      if (IsLeftClick(mouse) && !MouseOnTopWindow(mouse)) {
        escaped = true;
        break;
      }
      continue;
    }
    uint8_t key = GetKey();
    if (key == kEnterChar || key == kEscapeChar) {
      escaped = key == kEscapeChar;
      break;
    }
    if (key == kBackspace) {
      // On the last cell of a full field the cursor stands for the end of the text.
      bool on_last = !EditPastEnd && field.length == field.max_length &&
                     field.cursor == field.length - 1;
      if (on_last) {
        Remove(field, field.cursor);
      } else if (field.cursor > 0) {
        Remove(field, --field.cursor);
      }
      continue;
    }
    if (key != 0) {
      // Control codes cannot be typed, but a text passed in may hold them, which is why Draw has a
      // separate attribute.
      if (key >= 0x20 && key != kDelete) Type(field, key, inserting);
      continue;
    }
    // The second call must be made even for keys ignored here, since it uses up the held scan
    // code.
    switch (GetKey()) {
      case kLeft:
        if (field.cursor > 0) --field.cursor;
        break;
      case kRight:
        if (field.cursor < LastCursor(field)) ++field.cursor;
        break;
      case kHome:
        field.cursor = 0;
        break;
      case kEnd:
        field.cursor = LastCursor(field);
        break;
      case kIns:
        inserting = !inserting;
        break;
      case kDel:
        Remove(field, field.cursor);
        break;
      default:
        break;
    }
  }

  if (!escaped) {
    ShortStr edited;
    for (int i = 0; i < field.length; ++i) edited += static_cast<char>(field.chars[i]);
    text = EditTrimResult ? Trim(edited) : edited;
  }
}
