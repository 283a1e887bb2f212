#include "platform/terminal/escape_sequences.h"

namespace term {

void AppendDecimal(int value, std::string* out) { *out += std::to_string(value); }

void AppendCursorPosition(int row, int column, std::string* out) {
  *out += "\x1b[";
  if (row != 0 || column != 0) AppendDecimal(row + 1, out);
  if (column != 0) {
    *out += ';';
    AppendDecimal(column + 1, out);
  }
  *out += 'H';
}

}  // namespace term
