#include "kit/screen.h"

#include "platform/platform.h"

uint8_t CurrentAttr;
TextWindow text_window;

const FrameSet single_line_frame = {0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xB3};
const FrameSet double_rule_frame = {0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xB3};
const FrameSet double_line_frame = {0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};

namespace {

int cursor_column;
int cursor_row;
uint8_t cursor_start_line;
uint8_t cursor_end_line;

// Screen memory is one run of 2,000 cells: a position past column 80 lies on the next row,
// and one past the last cell is dropped rather than written behind the screen.
constexpr int kScreenCells = platform::kScreenRows * platform::kScreenColumns;

int ScreenOffset(int row, int column) { return (row - 1) * platform::kScreenColumns + column - 1; }

void PutAt(int row, int column, uint8_t character, uint8_t attr) {
  int offset = ScreenOffset(row, column);
  if (offset < 0 || offset >= kScreenCells) return;
  platform::PutCell(offset / platform::kScreenColumns, offset % platform::kScreenColumns,
                    platform::MakeCell(character, attr));
}

platform::Cell CellAt(int row, int column) {
  int offset = ScreenOffset(row, column);
  if (offset < 0 || offset >= kScreenCells) return platform::MakeCell(' ', 0x07);
  return platform::GetCell(offset / platform::kScreenColumns, offset % platform::kScreenColumns);
}

void PlaceCursor() { platform::SetCursorPosition(cursor_row - 1, cursor_column - 1); }

// Moves the text window's contents up one row, blanking the bottom row in CurrentAttr.
void ScrollTextWindowUp() {
  for (int row = text_window.top; row < text_window.bottom; ++row) {
    for (int column = text_window.left; column <= text_window.right; ++column) {
      platform::PutCell(row - 1, column - 1, CellAt(row + 1, column));
    }
  }
  for (int column = text_window.left; column <= text_window.right; ++column) {
    PutAt(text_window.bottom, column, ' ', CurrentAttr);
  }
}

void NewLine() {
  if (cursor_row < text_window.bottom) {
    ++cursor_row;
  } else {
    ScrollTextWindowUp();
  }
}

}  // namespace

void ResetScreen() {
  CurrentAttr = 0x07;
  text_window = TextWindow{1, 1, platform::kScreenColumns, platform::kScreenRows};
  cursor_column = 1;
  cursor_row = 1;
  cursor_start_line = 0x06;
  cursor_end_line = 0x07;
}

void SetTextWindow(int left, int top, int right, int bottom) {
  text_window = TextWindow{left, top, right, bottom};
  cursor_column = left;
  cursor_row = top;
  PlaceCursor();
}

void ClearWindow() {
  for (int row = text_window.top; row <= text_window.bottom; ++row) {
    for (int column = text_window.left; column <= text_window.right; ++column) {
      PutAt(row, column, ' ', CurrentAttr);
    }
  }
  cursor_column = text_window.left;
  cursor_row = text_window.top;
  PlaceCursor();
}

void MoveCursor(int column, int row) {
  cursor_column = text_window.left + column - 1;
  cursor_row = text_window.top + row - 1;
  PlaceCursor();
}

// Scan lines of the cursor in an 8-line character cell; bit 5 of the start line hides it.
static void SetCursorShape(uint8_t start_line, uint8_t end_line) {
  cursor_start_line = start_line;
  cursor_end_line = end_line;
  platform::SetCursorShape(start_line, end_line);
}

void HideCursor() { SetCursorShape(0x20, 0x00); }
void NormalCursor() { SetCursorShape(0x06, 0x07); }  // the underline of colour text modes

CursorState SaveCursor() {
  return CursorState{cursor_column, cursor_row, cursor_start_line, cursor_end_line};
}

void RestoreCursor(const CursorState& cursor) {
  cursor_column = cursor.column;
  cursor_row = cursor.row;
  PlaceCursor();
  SetCursorShape(cursor.start_line, cursor.end_line);
}

void SetBlinkMode(int on) { platform::SetBlinking(on != 0); }

void WriteAt(const ShortStr& text, int row, int column, uint8_t attr) {
  for (int i = 0; i < text.Length(); ++i) PutAt(row, column + i, text[i], attr);
}

void WriteInWin(const ShortStr& text, int row, int column, uint8_t attr) {
  WriteAt(text, text_window.top + row - 1, text_window.left + column - 1, attr);
}

void WriteDown(const ShortStr& text, int row, int column, uint8_t attr) {
  for (int i = 0; i < text.Length(); ++i) {
    if (row + i <= platform::kScreenRows) PutAt(row + i, column, text[i], attr);
  }
}

void WriteCentered(const ShortStr& text, int row, uint8_t attr) {
  int column = (text_window.left + text_window.right + 1) / 2 - text.Length() / 2;
  WriteAt(text, text_window.top + row - 1, column, attr);
}

void SetAttrAt(int count, int row, int column, uint8_t attr) {
  for (int i = 0; i < count; ++i) {
    PutAt(row, column + i, platform::CellCharacter(CellAt(row, column + i)), attr);
  }
}

void FillAt(int count, char character, int row, int column, uint8_t attr) {
  for (int i = 0; i < count; ++i) PutAt(row, column + i, static_cast<uint8_t>(character), attr);
}

void FlexAt(const ShortStr& text, int row, int column, const uint8_t attrs[4]) {
  uint8_t attr = attrs[0];
  for (int i = 0; i < text.Length(); ++i) {
    uint8_t byte = text[i];
    if (byte >= 0x01 && byte <= 0x03) {
      attr = attrs[byte];
    } else {
      PutAt(row, column++, byte, attr);
    }
  }
}

void FlexInWin(const ShortStr& text, int row, int column, const uint8_t attrs[4]) {
  FlexAt(text, text_window.top + row - 1, text_window.left + column - 1, attrs);
}

void DrawBox(int left, int top, int right, int bottom, uint8_t attr, const FrameSet& frame) {
  for (int column = left + 1; column < right; ++column) {
    PutAt(top, column, frame.horizontal, attr);
    PutAt(bottom, column, frame.horizontal, attr);
  }
  for (int row = top + 1; row < bottom; ++row) {
    PutAt(row, left, frame.vertical, attr);
    PutAt(row, right, frame.vertical, attr);
  }
  PutAt(top, left, frame.upper_left, attr);
  PutAt(bottom, left, frame.lower_left, attr);
  PutAt(top, right, frame.upper_right, attr);
  PutAt(bottom, right, frame.lower_right, attr);
}

void WriteConsole(const ShortStr& text) {
  for (int i = 0; i < text.Length(); ++i) {
    uint8_t byte = text[i];
    if (byte == '\r') {
      cursor_column = text_window.left;
    } else if (byte == '\n') {
      NewLine();
    } else if (byte == '\b') {
      if (cursor_column > text_window.left) --cursor_column;
    } else {
      PutAt(cursor_row, cursor_column, byte, CurrentAttr);
      if (++cursor_column > text_window.right) {
        cursor_column = text_window.left;
        NewLine();
      }
    }
  }
  PlaceCursor();
}
