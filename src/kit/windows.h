// Stacked windows. Each window saves the cells it covers and gives them back when it closes,
// together with the text window, CurrentAttr and the cursor it found. The save-under memory
// is a fixed pool: when it is used up, WinOpen fails instead of growing.
#pragma once

#include <stdint.h>

#include "kit/mouse.h"
#include "kit/screen.h"
#include "kit/short_string.h"

// Identifies an open window; windows close strictly in the reverse order of opening.
using WinHandle = int;
constexpr WinHandle kNoWindow = -1;

// Room for the screens saved under open windows: the help screen (73 × 22 cells) with a
// dialog and a question over it fits with room to spare.
constexpr int kWindowPoolCells = 4096;
constexpr int kMaxOpenWindows = 8;

// The frame characters of the windows opened from now on, given in the order vertical,
// horizontal, lower-right, upper-right, lower-left, upper-left.
void UseFrameChars(uint8_t vertical, uint8_t horizontal, uint8_t lower_right,
                   uint8_t upper_right, uint8_t lower_left, uint8_t upper_left);

// Opens a window over columns left..right and rows top..bottom, frame included. `framed`
// draws the frame with the header centred on its top line; `clear` blanks the inside in
// win_attr; `keep` saves the cells underneath for WinClose. The inside becomes the text
// window and win_attr CurrentAttr. False, with nothing changed, when the pool is used up (or
// its memory cannot be had) or the rectangle does not lie on the screen.
bool WinOpen(WinHandle& handle, int left, int top, int right, int bottom, bool framed, bool clear,
             bool keep, uint8_t win_attr, uint8_t frame_attr, uint8_t header_attr,
             const ShortStr& header);
// Closes the top window and gives back what it covered; the handle no longer names a window.
void WinClose(WinHandle& handle);

// Whether the mouse is on the top window, frame included; with no window open, anywhere.
bool MouseOnTopWindow(const MouseEvent& mouse);

// No window open and the kit's first frame set (single lines).
void ResetWindows();
