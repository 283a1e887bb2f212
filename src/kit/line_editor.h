// A one-line text field: a prompt, then the field, edited with the keys of a DOS line editor
// (characters, Left, Right, Home, End, Backspace, Del, Ins; Enter accepts, Escape cancels).
#pragma once

#include <stdint.h>

#include "kit/short_string.h"

// Settings that keep their values between calls; KitInit gives them the values shown.
extern bool EditForceUpper;  // typed letters a..z become capitals (off)
extern bool EditTrimResult;  // blanks and control codes at both ends leave an accepted text (off)
extern bool EditInsertMode;  // the editor starts inserting; off: overwriting (on)
extern int EditFieldWidth;   // cells the field shows, scrolling a longer text; 0: max_length (0)
extern uint8_t EditFillChar; // shown in the field's empty cells (blank)
extern bool EditPastEnd;     // the field has one more cell, for the cursor after a full text (on)

void ResetEditSettings();

// Writes `prompt` at the absolute position (row, column) in prompt_attr and edits `text`, at
// most `max_length` characters, in the field right after it: characters in text_attr, control
// codes in ctrl_attr. Enter accepts the text (escaped false); Escape gives `text` back as it
// came (escaped true). The cursor follows the editing position; its shape is the caller's.
void EditLine(const ShortStr& prompt, int row, int column, int max_length, uint8_t prompt_attr,
              uint8_t text_attr, uint8_t ctrl_attr, bool& escaped, ShortStr& text);
