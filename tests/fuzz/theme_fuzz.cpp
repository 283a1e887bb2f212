// Every theme reader fed any bytes: none may crash, and whatever a reader takes, its writer
// writes so that the reader takes it again as the same theme. Every file the bytes include
// is the same bytes again, which makes loops and deep nesting of every kind of include.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "themes/theme.h"

namespace {

bool Same(const themes::Theme& a, const themes::Theme& b) {
  for (int slot = 0; slot < 16; ++slot) {
    if (a.slots[slot] != b.slots[slot]) return false;
  }
  return a.foreground == b.foreground && a.background == b.background && a.cursor == b.cursor &&
         a.has_foreground == b.has_foreground && a.has_background == b.has_background &&
         a.has_cursor == b.has_cursor;
}

// Both kinds of comparison, by the input's length.
bool SixBits(size_t size) { return size % 2 == 1; }

void Check(bool holds) {
  if (!holds) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const themes::Source source{"fuzz/theme",
                              [&](const std::string&, std::string* included, std::string*) {
                                *included = bytes;
                                return true;
                              }};
  themes::Theme theme;
  themes::Recognition recognition = themes::ReadAny(bytes, &theme, source);
  Check(recognition.read == recognition.problem.empty());
  for (int i = 0; i < themes::kFormatCount; ++i) {
    themes::Format format = themes::kFormats[i].format;
    themes::Reading reading = themes::Read(format, bytes, &theme, source);
    Check((reading.verdict == themes::Verdict::kRead) == reading.problem.empty());
    if (reading.verdict != themes::Verdict::kRead) continue;
    // Once written, a theme is in the form the format keeps (six bits, base16's slots), so
    // a second round changes nothing.
    themes::Theme once, twice;
    Check(themes::Read(format, themes::Write(format, theme, "fuzz"), &once).verdict ==
          themes::Verdict::kRead);
    Check(themes::Read(format, themes::Write(format, once, "fuzz"), &twice).verdict ==
          themes::Verdict::kRead);
    Check(Same(once, twice));
    // Written into the bytes it came from, a theme leaves them as they were; another one's
    // colours, where they can be put in place, make a file of the format still.
    if (themes::Read(format, bytes, &theme).verdict != themes::Verdict::kRead) continue;
    themes::Into same = themes::WriteInto(format, bytes, theme, false);
    Check(!same.written || same.bytes == bytes);
    themes::Theme other = theme;
    for (int slot = 0; slot < 16; ++slot) other.slots[slot].red ^= 0x5A;
    other.background.blue ^= 0xA5;
    themes::Into changed = themes::WriteInto(format, bytes, other, SixBits(size));
    Check(changed.written == changed.problem.empty());
    if (changed.written) Check(themes::Read(format, changed.bytes, &once).verdict ==
                               themes::Verdict::kRead);
  }
  return 0;
}
