#include "kit/windows.h"

#include "platform/platform.h"

namespace {

struct OpenWindow {
  int left, top, right, bottom;
  bool kept;
  int pool_offset;  // first saved cell in save_pool
  TextWindow text_window;
  uint8_t attr;
  CursorState cursor;
};

FrameSet frame_chars;
OpenWindow open_windows[kMaxOpenWindows];
int open_count;
platform::Cell save_pool[kWindowPoolCells];
int pool_used;  // windows close in reverse order, so the pool is a stack

}  // namespace

void ResetWindows() {
  frame_chars = single_line_frame;
  open_count = 0;
  pool_used = 0;
}

void UseFrameChars(uint8_t vertical, uint8_t horizontal, uint8_t lower_right,
                   uint8_t upper_right, uint8_t lower_left, uint8_t upper_left) {
  frame_chars = FrameSet{upper_left, lower_left, upper_right, lower_right, horizontal, vertical};
}

bool WinOpen(WinHandle& handle, int left, int top, int right, int bottom, bool framed, bool clear,
             bool keep, uint8_t win_attr, uint8_t frame_attr, uint8_t header_attr,
             const ShortStr& header) {
  // Only what lies on the screen can be saved and given back.
  if (left < 1 || top < 1 || right > platform::kScreenColumns || bottom > platform::kScreenRows ||
      left > right || top > bottom) {
    return false;
  }
  int cells = (right - left + 1) * (bottom - top + 1);
  if (open_count == kMaxOpenWindows || (keep && cells > kWindowPoolCells - pool_used)) {
    return false;
  }
  OpenWindow& window = open_windows[open_count];
  window = OpenWindow{left, top, right, bottom, keep, pool_used, text_window, CurrentAttr,
                      SaveCursor()};
  if (keep) {
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        save_pool[pool_used++] = platform::GetCell(row - 1, column - 1);
      }
    }
  }
  handle = open_count++;

  int inset = framed ? 1 : 0;
  if (framed) {
    DrawBox(left, top, right, bottom, frame_attr, frame_chars);
    if (!header.Empty()) {
      WriteAt(header, top, left + (right - left + 1 - header.Length()) / 2, header_attr);
    }
  }
  CurrentAttr = win_attr;
  SetTextWindow(left + inset, top + inset, right - inset, bottom - inset);
  if (clear) ClearWindow();
  return true;
}

void WinClose(WinHandle& handle) {
  handle = kNoWindow;
  if (open_count == 0) return;
  OpenWindow& window = open_windows[--open_count];
  if (window.kept) {
    int cell = window.pool_offset;
    for (int row = window.top; row <= window.bottom; ++row) {
      for (int column = window.left; column <= window.right; ++column) {
        platform::PutCell(row - 1, column - 1, save_pool[cell++]);
      }
    }
    pool_used = window.pool_offset;
  }
  text_window = window.text_window;
  CurrentAttr = window.attr;
  RestoreCursor(window.cursor);
}
