// A list in a window to pick one item from with the cursor keys.
#pragma once

#include <stdint.h>

#include "kit/short_string.h"

// How the last PickList ended.
constexpr uint8_t kPickEnter = 9;
constexpr uint8_t kPickEscape = 8;
extern uint8_t PickExit;
// Settings that keep their values between lists.
extern bool PickWrapAlways;  // the highlight wraps from the last item to the first and back
extern bool PickLetterJump;  // a typed letter moves to the next item that begins with it

// The text of item n (1-based). The list asks for the highlighted item's text last before
// every key, so the function may remember the item it was asked for last.
using PickItemText = ShortStr (*)(int item);

// Colours of a pick list: the window and its items, the frame, the header, the highlighted
// item, and two for flagged items.
struct PickColors {
  uint8_t items, frame, header, highlight, flagged, flagged_highlight;
};

// Shows `count` items in a window over columns left..right from row `top`, at most down to
// row `bottom` (a shorter list gets a shorter window; a longer one scrolls), starting at
// item `choice`. Enter or Escape ends it, PickExit says which, and `choice` holds the item
// highlighted last. False when the window cannot be opened.
bool PickList(PickItemText item_text, int count, int left, int top, int right, int bottom,
              bool framed, const PickColors& colors, const ShortStr& header, int& choice);

void ResetPickSettings();
