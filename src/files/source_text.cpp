#include "files/source_text.h"

#include "core/palette.h"
#include "files/save_file.h"
#include "kit/strings.h"

namespace {

struct TextBuffer {
  uint8_t* bytes;
  int capacity;
  int length;
  void Add(const char* text) {
    while (*text != '\0' && length < capacity) bytes[length++] = static_cast<uint8_t>(*text++);
  }
  // A number below 100, right-aligned in two columns.
  void AddTwoColumns(int16_t value) {
    const char digits[3] = {value < 10 ? ' ' : static_cast<char>('0' + value / 10),
                            static_cast<char>('0' + value % 10), '\0'};
    Add(digits);
  }
  // Two upper-case hexadecimal digits of the value's low byte.
  void AddHex(int16_t value) {
    ShortStr digits = HexByte(static_cast<uint8_t>(value & 0xFF));
    for (int i = 0; i < digits.Length() && length < capacity; ++i) bytes[length++] = digits[i];
  }
};

// The last element has no comma; its comment stays in the column of the others.
const char* const kElementEnd[2] = {"), { ", ")  { "};

// Too big for the DOS program's stack next to the error window's strings; a little more than
// the text needs, so that a text that came out longer would show in its length.
uint8_t text_bytes[kSourceTextBytes + 15];

// The text into `bytes`, which has room for `capacity`; its length (nothing past the room).
int BuildSourceText(const Pal_table& table, uint8_t* bytes, int capacity) {
  TextBuffer text = {bytes, capacity, 0};
  text.Add("  CONST\n");
  text.Add("     VGA_pal    : ARRAY [0..15] OF Pal_rec =\n");
  text.Add("        (\n");
  for (int i = 0; i < 16; ++i) {
    text.Add("        (dac_reg:");
    // The labels of the default palette, whatever DAC register the entry uses.
    text.AddTwoColumns(default_dac_index[i]);
    text.Add("; r:$");
    text.AddHex(table[i].r);
    text.Add("; g:$");
    text.AddHex(table[i].g);
    text.Add("; b:$");
    text.AddHex(table[i].b);
    text.Add(kElementEnd[i == 15]);
    text.Add(ColorName(i).text);
    text.Add(" }\n");
  }
  text.Add("        );");
  return text.length;
}

}  // namespace

void WriteSourceText(const ShortStr& name) {
  int length = BuildSourceText(work_pal, text_bytes, sizeof text_bytes);
  // Unlike the other two writers, this text has no blank before "Unable".
  SaveFile(name, text_bytes, static_cast<uint16_t>(length), "Unable to create file ");
}
