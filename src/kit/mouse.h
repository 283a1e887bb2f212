// The mouse, beside the keys: what the kit's key wait hands back when the mouse came first.
#pragma once

#include <stdint.h>

enum class MouseDid : uint8_t {
  kPress,        // a button went down, not soon after a press of it on the same cell
  kDoubleClick,  // the left button went down again soon, on the same cell
  kRelease,
  kDrag,  // the pointer moved to another cell with a button held
  kWheelUp,
  kWheelDown,
};
enum MouseButtonId : uint8_t { kMouseLeft, kMouseMiddle, kMouseRight };

struct MouseEvent {
  MouseDid what;
  uint8_t button;   // a MouseButtonId; the left one for the wheel
  int row, column;  // 1-based, as the screen writes count
};

// Waits for a key or the mouse. True with *event when the mouse came first; false when a key
// waits, which GetKey then returns at once. GetKey alone passes over the mouse.
bool WaitForKeyOrMouse(MouseEvent* event);

// For the screens that wait for any key: the key's character, or an extended key's scan code.
// A click is Enter, a click of the right button Escape; the rest of what the mouse does is
// passed over.
uint8_t WaitPageKey();

// Whether a press or a double-click of the left button, the one that picks.
bool IsLeftClick(const MouseEvent& event);
// Whether the event lies in the rectangle, edges included.
bool MouseWithin(const MouseEvent& event, int left, int top, int right, int bottom);

// Forgets the last press, so that the next is no double-click.
void ResetMouse();
