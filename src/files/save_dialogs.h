// The dialogs that come before a file is written or read: the save-name dialog, the load
// picker and the question before an existing file is replaced.
#pragma once

#include "kit/short_string.h"

// The one file name that a dialog sets and the writer or reader called next takes.
extern ShortStr file_name;

// Asks for a base name of up to 8 characters; file_name becomes it in capitals, cut before its
// first ".", followed by `extension`. False after Escape or when no name is left.
bool SaveNameDialog(const ShortStr& extension);
// Lets the user choose a *.PAL file of the current directory; `name` becomes its full path.
// False after Escape, and when no list can be shown (the not-found window says so).
bool LoadPicker(ShortStr& name);
// True when `name` can be written: no file of that name can be opened, or the user answered Y.
bool ConfirmOverwrite(const ShortStr& name);
// Asks whether the existing file `name` may be replaced, as ConfirmOverwrite does; true for Y.
bool AskOverwrite(const ShortStr& name);
