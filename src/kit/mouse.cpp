#include "kit/mouse.h"

#include "kit/keyboard.h"
#include "platform/platform.h"

namespace {
// Two presses of the left button on one cell within this many hundredths of a second are a
// double-click: half a second, the usual setting of desktop systems.
constexpr uint32_t kDoubleClickHundredths = 50;
constexpr uint32_t kHundredthsPerDay = 8640000;

// The last press of the left button, for telling a double-click.
bool left_pressed_before;
uint32_t left_pressed_at;
int left_pressed_row, left_pressed_column;

// A press soon after one on the same cell; the clock wraps at midnight.
bool SecondPress(const MouseEvent& event, uint32_t now) {
  uint32_t since = (now + kHundredthsPerDay - left_pressed_at) % kHundredthsPerDay;
  return left_pressed_before && since <= kDoubleClickHundredths &&
         event.row == left_pressed_row && event.column == left_pressed_column;
}
}  // namespace

void ResetMouse() { left_pressed_before = false; }

bool WaitForKeyOrMouse(MouseEvent* event) {
  if (ScanCodeHeld()) return false;
  platform::MouseReport report;
  if (!platform::WaitForKeystrokeOrMouse(&report)) return false;
  static const MouseDid kDid[] = {MouseDid::kPress, MouseDid::kRelease, MouseDid::kDrag,
                                  MouseDid::kWheelUp, MouseDid::kWheelDown};
  event->what = kDid[static_cast<int>(report.action)];
  event->button = report.button;
  event->row = report.row + 1;
  event->column = report.column + 1;
  if (event->what == MouseDid::kPress && event->button == kMouseLeft) {
    uint32_t now = platform::TimeOfDay();
    if (SecondPress(*event, now)) {
      event->what = MouseDid::kDoubleClick;
      left_pressed_before = false;  // a third press starts again
    } else {
      left_pressed_before = true;
      left_pressed_at = now;
      left_pressed_row = event->row;
      left_pressed_column = event->column;
    }
  }
  return true;
}

uint8_t WaitPageKey() {
  for (;;) {
    MouseEvent mouse;
    if (!WaitForKeyOrMouse(&mouse)) {
      uint8_t key = GetKey();
      return key != 0 ? key : GetKey();
    }
    if (mouse.what == MouseDid::kPress || mouse.what == MouseDid::kDoubleClick) {
      return mouse.button == kMouseRight ? kEscapeChar : kEnterChar;
    }
  }
}

bool IsLeftClick(const MouseEvent& event) {
  return event.button == kMouseLeft &&
         (event.what == MouseDid::kPress || event.what == MouseDid::kDoubleClick);
}

bool MouseWithin(const MouseEvent& event, int left, int top, int right, int bottom) {
  return event.column >= left && event.column <= right && event.row >= top && event.row <= bottom;
}
