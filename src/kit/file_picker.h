// A list of the current directory's files to pick one from.
#pragma once

#include <stdint.h>

#include "kit/pick_list.h"
#include "kit/short_string.h"

// Shows each file's size, date and time beside its name. Off until set; keeps its value.
extern bool PickFileDetails;
void ResetFilePickerSettings();

// PickFile's results: a file was chosen (or Escape left `name` empty); no file matches the
// mask. Any other value: the list could not be shown (memory, window, disk).
constexpr int kPickFileDone = 0;
constexpr int kPickFileNoMatch = 2;
constexpr int kPickFileNoWindow = 1;  // the window does not fit the screen or cannot open
constexpr int kPickFileNoMemory = 4;  // no memory for the list

// The most files a list holds. When more match, the ones that sort first are listed; names
// longer than DOS's 8.3 share a pool sized for 500 of those, which may hold fewer.
constexpr int kPickFileMax = 500;

// Lists the current directory's files that match `mask` (ordinary files when `attributes`
// is 0), sorted, at most 500, in `columns` columns of a window from column `left` and rows
// `top`..`bottom`, and lets the user pick one with the pick-list keys and settings. `name`
// is emptied first and set to the chosen file's full path (in capitals on DOS); where that
// would pass 255 characters, to its name alone, relative to the current directory.
//
// One column only (any other count is refused as a window that does not fit). The window is
// as wide as the longest entry, up to the screen's right edge, where longer entries are cut;
// the mask is its header.
int PickFile(const ShortStr& mask, uint8_t attributes, int left, int top, int bottom, int columns,
             const PickColors& colors, ShortStr& name);
