#include "kit/pick_list.h"

#include "kit/keyboard.h"
#include "kit/mouse.h"
#include "kit/scan_codes.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/windows.h"

uint8_t PickExit;
bool PickWrapAlways;
bool PickLetterJump;

namespace {

struct ListView {
  PickItemText item_text;
  int count;
  int rows;   // item rows the window shows
  int width;  // inside width
  int first;  // item on the first row
  const PickColors* colors;
  int item_row, item_column;  // the screen cell where the first row's item begins
};

void DrawItem(const ListView& view, int item, uint8_t attr) {
  ShortStr text = " " + view.item_text(item);
  text.Truncate(view.width);
  WriteInWin(PadRight(text, view.width), item - view.first + 1, 1, attr);
}

// The highlighted item is drawn last, so it is the one the item function saw last.
void DrawList(const ListView& view, int choice) {
  for (int row = 0; row < view.rows; ++row) {
    int item = view.first + row;
    if (item != choice) DrawItem(view, item, view.colors->items);
  }
  DrawItem(view, choice, view.colors->highlight);
}

int NextStartingWith(const ListView& view, int choice, uint8_t letter) {
  for (int step = 1; step <= view.count; ++step) {
    int item = (choice - 1 + step) % view.count + 1;
    ShortStr text = view.item_text(item);
    if (!text.Empty() && UpCase(text[0]) == UpCase(letter)) return item;
  }
  return choice;
}

int Moved(const ListView& view, int choice, int step) {
  int item = choice + step;
  if (item < 1) return PickWrapAlways && step == -1 ? view.count : 1;
  if (item > view.count) return PickWrapAlways && step == 1 ? 1 : view.count;
  return item;
}

// The wheel scrolls the rows, the highlight kept among them; a left click moves the highlight,
// a double-click or a click on the highlighted item chooses it (kPickEnter), and one beside the
// window is Escape (kPickEscape). Otherwise 0.
uint8_t MouseOnList(ListView& view, const MouseEvent& mouse, int& choice) {
  if (mouse.what == MouseDid::kWheelUp || mouse.what == MouseDid::kWheelDown) {
    int first = view.first + (mouse.what == MouseDid::kWheelUp ? -1 : 1);
    int last_first = view.count - view.rows + 1;
    view.first = first < 1 ? 1 : first > last_first ? last_first : first;
    if (choice < view.first) choice = view.first;
    if (choice >= view.first + view.rows) choice = view.first + view.rows - 1;
    return 0;
  }
  if (!IsLeftClick(mouse)) return 0;
  if (!MouseOnTopWindow(mouse)) return kPickEscape;
  if (!MouseWithin(mouse, view.item_column, view.item_row, view.item_column + view.width - 1,
                   view.item_row + view.rows - 1)) {
    return 0;  // the frame or its header
  }
  int item = view.first + mouse.row - view.item_row;
  bool chosen = mouse.what == MouseDid::kDoubleClick || item == choice;
  choice = item;
  return chosen ? kPickEnter : 0;
}

}  // namespace

void ResetPickSettings() {
  PickExit = 0;
  PickWrapAlways = false;
  PickLetterJump = false;
}

bool PickList(PickItemText item_text, int count, int left, int top, int right, int bottom,
              bool framed, const PickColors& colors, const ShortStr& header, int& choice) {
  int frame = framed ? 1 : 0;
  int rows = bottom - top + 1 - 2 * frame;
  if (count < rows) rows = count;
  WinHandle window;
  if (!WinOpen(window, left, top, right, top + rows - 1 + 2 * frame, framed, true, true,
               colors.items, colors.frame, colors.header, header)) {
    return false;
  }
  HideCursor();
  if (choice < 1 || choice > count) choice = 1;
  ListView view = {item_text, count, rows, right - left + 1 - 2 * frame, 1, &colors,
                   top + frame, left + frame};
  for (;;) {
    if (choice < view.first) view.first = choice;
    if (choice >= view.first + rows) view.first = choice - rows + 1;
    DrawList(view, choice);
    MouseEvent mouse;
    if (WaitForKeyOrMouse(&mouse)) {
      uint8_t ended = MouseOnList(view, mouse, choice);
      if (ended == 0) continue;
      PickExit = ended;
      break;
    }
    uint8_t key = GetKey();
    if (key == kEnterChar || key == kEscapeChar) {
      PickExit = key == kEnterChar ? kPickEnter : kPickEscape;
      break;
    }
    if (key != 0) {
      if (PickLetterJump) choice = NextStartingWith(view, choice, key);
      continue;
    }
    switch (GetKey()) {
      case kUp:
        choice = Moved(view, choice, -1);
        break;
      case kDown:
        choice = Moved(view, choice, +1);
        break;
      case kPgUp:
        choice = choice - rows < 1 ? 1 : choice - rows;
        break;
      case kPgDn:
        choice = choice + rows > count ? count : choice + rows;
        break;
      case kHome:
        choice = 1;
        break;
      case kEnd:
        choice = count;
        break;
      default:
        break;
    }
  }
  WinClose(window);
  return true;
}
