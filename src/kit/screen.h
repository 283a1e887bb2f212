// Writing to the text screen. Positions are 1-based: rows 1..25, columns 1..80. The writes
// that take absolute positions are not clipped to any window and leave the cursor alone; a
// text running past column 80 goes on at the start of the next row, as in screen memory.
#pragma once

#include <stdint.h>

#include "kit/short_string.h"

// The attribute of ClearWindow and WriteConsole; windows set it to their own.
extern uint8_t CurrentAttr;

// The rectangle that window-relative positions and ClearWindow refer to, frame excluded.
struct TextWindow {
  int left, top, right, bottom;
};
extern TextWindow text_window;

// Six frame characters in the order DrawBox takes them.
struct FrameSet {
  uint8_t upper_left, lower_left, upper_right, lower_right, horizontal, vertical;
};
// The frames of code page 437.
extern const FrameSet single_line_frame;  // ┌ └ ┐ ┘ ─ │
extern const FrameSet double_rule_frame;  // ╒ ╘ ╕ ╛ ═ │: double top and bottom
extern const FrameSet double_line_frame;  // ╔ ╚ ╗ ╝ ═ ║

// CurrentAttr, the text window and the cursor as a freshly started program finds them.
void ResetScreen();

void SetTextWindow(int left, int top, int right, int bottom);
// Blanks the text window in CurrentAttr and puts the cursor in its top-left corner.
void ClearWindow();

// Cursor position, relative to the text window.
void MoveCursor(int column, int row);
void HideCursor();
void NormalCursor();
// 0: attribute bit 7 selects a bright background; otherwise it makes the cell blink.
void SetBlinkMode(int on);

void WriteAt(const ShortStr& text, int row, int column, uint8_t attr);
void WriteInWin(const ShortStr& text, int row, int column, uint8_t attr);
// Top to bottom, one character a row.
void WriteDown(const ShortStr& text, int row, int column, uint8_t attr);
// Centred between the text window's edges on window row `row`.
void WriteCentered(const ShortStr& text, int row, uint8_t attr);
// Changes the attribute of `count` cells, keeping their characters.
void SetAttrAt(int count, int row, int column, uint8_t attr);
void FillAt(int count, char character, int row, int column, uint8_t attr);
// Starts in attrs[0]; the bytes 01h, 02h and 03h take no cell and switch to attrs[1..3].
void FlexAt(const ShortStr& text, int row, int column, const uint8_t attrs[4]);
void FlexInWin(const ShortStr& text, int row, int column, const uint8_t attrs[4]);
// Lines only: the inside is left as it is.
void DrawBox(int left, int top, int right, int bottom, uint8_t attr, const FrameSet& frame);

// The cursor as a window saves it and gives it back when it closes; the position is absolute.
struct CursorState {
  int column, row;
  uint8_t start_line, end_line;
};
CursorState SaveCursor();
void RestoreCursor(const CursorState& cursor);

// The program's standard output: written at the cursor in CurrentAttr inside the text window,
// which scrolls; CR, LF and BS move the cursor as on a console.
void WriteConsole(const ShortStr& text);
