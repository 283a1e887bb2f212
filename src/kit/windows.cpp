#include "kit/windows.h"

#include "platform/platform.h"

namespace {

struct OpenWindow {
  int left, top, right, bottom;
  bool kept;
  int pool_offset;  // first saved cell in the pool
  TextWindow text_window;
  uint8_t attr;
  CursorState cursor;
};

FrameSet frame_chars;
OpenWindow open_windows[kMaxOpenWindows];
int open_count;
// The cells saved under the windows, outside the program's segment: reserved when a window
// first keeps what it covers, and kept for good.
platform::FarBlock save_pool = platform::kNoFarBlock;
int pool_used;  // in cells; windows close in reverse order, so the pool is a stack

constexpr uint16_t kCellBytes = sizeof(platform::Cell);

uint16_t PoolOffset(int cell) { return static_cast<uint16_t>(cell * kCellBytes); }

}  // namespace

bool MouseOnTopWindow(const MouseEvent& mouse) {
  if (open_count == 0) return true;
  const OpenWindow& top = open_windows[open_count - 1];
  return MouseWithin(mouse, top.left, top.top, top.right, top.bottom);
}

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
  if (keep && save_pool == platform::kNoFarBlock) {
    save_pool = platform::ReserveFarBlock(kWindowPoolCells * kCellBytes);
    if (save_pool == platform::kNoFarBlock) return false;
  }
  OpenWindow& window = open_windows[open_count];
  window = OpenWindow{left, top, right, bottom, keep, pool_used, text_window, CurrentAttr,
                      SaveCursor()};
  if (keep) {
    int width = right - left + 1;
    for (int row = top; row <= bottom; ++row) {
      platform::Cell cells_of_row[platform::kScreenColumns];
      for (int i = 0; i < width; ++i) cells_of_row[i] = platform::GetCell(row - 1, left - 1 + i);
      platform::CopyToFar(save_pool, PoolOffset(pool_used), cells_of_row,
                          static_cast<uint16_t>(width * kCellBytes));
      pool_used += width;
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
    int width = window.right - window.left + 1;
    for (int row = window.top; row <= window.bottom; ++row) {
      platform::Cell cells_of_row[platform::kScreenColumns];
      platform::CopyFromFar(save_pool, PoolOffset(cell), cells_of_row,
                            static_cast<uint16_t>(width * kCellBytes));
      for (int i = 0; i < width; ++i) {
        platform::PutCell(row - 1, window.left - 1 + i, cells_of_row[i]);
      }
      cell += width;
    }
    pool_used = window.pool_offset;
  }
  text_window = window.text_window;
  CurrentAttr = window.attr;
  RestoreCursor(window.cursor);
}
