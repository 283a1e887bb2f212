// Texts and tables kept out of the DOS program's segment (declared PALEDIT_FAR_DATA), read into
// the program's memory before use.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

inline void ReadFarData(const void* at, void* bytes, uint16_t count) {
  platform::CopyFarData(at, bytes, count);
}
