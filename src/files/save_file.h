// The steps every writer takes: ask before an existing file is replaced, then put the whole
// contents on the disk, or tell the user why not.
#pragma once

#include <stdint.h>

#include "kit/short_string.h"

// Writes `count` bytes to the file `name` once ConfirmOverwrite allows it. A file that cannot
// be created gets `create_failure` followed by the name in the error window; one that cannot
// be written in full gets " Unable to write file " and the name, and an existing file of that
// name is then left as it was, unless it had to be written in place: a link, a directory that
// takes no new file, or a file of the pending name already beside it.
void SaveFile(const ShortStr& name, const uint8_t* bytes, uint16_t count,
              const char* create_failure);
