#include "real_terminals/x_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>

std::string HexOf(Rgb8 color) {
  char text[8];
  snprintf(text, sizeof text, "#%02x%02x%02x", color.r, color.g, color.b);
  return text;
}

XClient::XClient(const std::string& display_name) {
  display_ = XOpenDisplay(display_name.c_str());
  int event_base, error_base, major, minor;
  if (display_ && !XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
    XCloseDisplay(display_);
    display_ = nullptr;
  }
}

XClient::~XClient() {
  if (display_) XCloseDisplay(display_);
}

unsigned long XClient::TopWindow() {
  Window root = DefaultRootWindow(display_), parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return 0;
  Window best = 0;
  long best_area = 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, children[i], &attributes)) continue;
    long area = static_cast<long>(attributes.width) * attributes.height;
    if (attributes.map_state == IsViewable && attributes.c_class == InputOutput &&
        area > best_area) {
      best = children[i];
      best_area = area;
    }
  }
  if (children) XFree(children);
  return best;
}

bool XClient::FocusTopWindow() {
  Window best = TopWindow();
  if (!best) return false;
  // No window manager runs: the pointer goes inside too, for terminals that follow it.
  XWarpPointer(display_, 0, best, 0, 0, 0, 0, 10, 10);
  XSetInputFocus(display_, best, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
  return true;
}

bool XClient::TopWindowSize(int* width, int* height) {
  Window top = TopWindow();
  XWindowAttributes attributes;
  if (!top || !XGetWindowAttributes(display_, top, &attributes)) return false;
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

bool XClient::ResizeTopWindow(int width, int height) {
  Window top = TopWindow();
  if (!top) return false;
  XResizeWindow(display_, top, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
  return true;
}

bool XClient::Press(const std::string& chord, std::string* error) {
  std::vector<KeyCode> codes;
  size_t start = 0;
  for (;;) {
    size_t plus = chord.find('+', start);
    std::string name = chord.substr(start, plus == std::string::npos ? plus : plus - start);
    if (name == "alt") name = "Alt_L";
    if (name == "ctrl") name = "Control_L";
    if (name == "shift") name = "Shift_L";
    KeySym symbol = XStringToKeysym(name.c_str());
    KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
    if (code == 0) {
      *error = "the display's keyboard has no key " + name;
      return false;
    }
    codes.push_back(code);
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  for (KeyCode code : codes) XTestFakeKeyEvent(display_, code, True, CurrentTime);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
    XTestFakeKeyEvent(display_, *code, False, CurrentTime);
  }
  XSync(display_, False);
  return true;
}

void XClient::MovePointer(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XSync(display_, False);
}

void XClient::PointerButton(int button, bool down) {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XSync(display_, False);
}

Picture XClient::Take(int width, int height) {
  Picture picture;
  XImage* image =
      XGetImage(display_, DefaultRootWindow(display_), 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      // Xvfb's 24-bit TrueColor visual: 8 bits a channel, red highest.
      picture.pixels[static_cast<size_t>(y) * width + x] =
          Rgb8{static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
               static_cast<int>(pixel & 0xFF)};
    }
  }
  XDestroyImage(image);
  return picture;
}
