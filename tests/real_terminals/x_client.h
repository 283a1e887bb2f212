// What a person at a real X display does: looks at the screen, presses keys and uses the mouse.
// The key presses and the pointer go through the XTEST extension, as xdotool's do, so the
// terminal gets them as from a keyboard and a mouse (xterm ignores events sent to a window,
// and allowing those would switch its palette control off).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct _XDisplay;

struct Rgb8 {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb8& other) const { return r == other.r && g == other.g && b == other.b; }
  bool operator!=(const Rgb8& other) const { return !(*this == other); }
};
std::string HexOf(Rgb8 color);  // "#rrggbb"

struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb8> pixels;  // row by row
  Rgb8 At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

class XClient {
 public:
  explicit XClient(const std::string& display_name);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  bool connected() const { return display_ != nullptr; }

  // Gives the keyboard to the largest window on the screen; false while none is shown.
  bool FocusTopWindow();
  // The largest window's size in pixels; false while none is shown.
  bool TopWindowSize(int* width, int* height);
  // Resizes the largest window, as a hand dragging its corner does: no window manager runs,
  // so the size asked for is the size it gets.
  bool ResizeTopWindow(int width, int height);
  // Presses and lets go of one key, with the modifiers before it: "F6", "Delete", "alt+g".
  // False, with the reason, for a name the display's keyboard does not have.
  bool Press(const std::string& chord, std::string* error);
  // Moves the pointer to a pixel of the screen, as a hand on the mouse does.
  void MovePointer(int x, int y);
  // Presses (down) or lets go of a pointer button: 1 the left, 3 the right.
  void PointerButton(int button, bool down);
  // The top-left `width` × `height` of the screen.
  Picture Take(int width, int height);

 private:
  unsigned long TopWindow();  // the largest viewable window, or 0

  _XDisplay* display_ = nullptr;
};
