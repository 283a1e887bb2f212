// The ECMA-48 sequences that both terminal backends (paledit's screen writer and colorbar's
// inline console) write, each spelled in one place.
#pragma once

#include <string>

namespace term {

// A number in decimal, as sequence parameters are written.
void AppendDecimal(int value, std::string* out);

// CUP to a 0-based row and column; its parameters are 1-based, and a 1 may be left out.
void AppendCursorPosition(int row, int column, std::string* out);

}  // namespace term
