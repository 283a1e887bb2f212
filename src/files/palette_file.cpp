#include "files/palette_file.h"

#include "core/messages.h"
#include "files/save_file.h"
#include "kit/files.h"

namespace {

// A refused file: the tone before the window, which then sounds its own.
void Refuse(const char* text, const ShortStr& name) {
  Beep(3);
  ErrorWindow(ShortStr(text) + name);
}

}  // namespace

void WritePaletteFile(const ShortStr& name) {
  uint8_t bytes[kPaletteFileBytes];
  EncodePaletteFile(work_pal, bytes);
  SaveFile(name, bytes, kPaletteFileBytes, " Unable to create file ");
}

bool ReadPaletteFile(const ShortStr& name) {
  FileHandle file = OpenFile(name, kOpenRead);
  if (file == kNoFile) {
    Refuse(" Unable to open ", name);
    return false;
  }
  uint8_t bytes[kPaletteFileBytes];
  int32_t count = ReadFile(file, bytes, kPaletteFileBytes);
  CloseFile(file);
  Pal_table loaded = work_pal;
  PaletteFileVerdict verdict =
      count < 0 ? PaletteFileVerdict::kTooShort : DecodePaletteFile(bytes, count, loaded);
  if (verdict != PaletteFileVerdict::kDecoded) {
    // A file cut short cannot have come from the editor: it is refused like one that cannot
    // be read at all.
    Refuse(verdict == PaletteFileVerdict::kTooShort ? " Unable to open " : " Invalid palette file ",
           name);
    return false;
  }
  // Entry by entry, so the screen changes colour as a whole file is taken in.
  for (int i = 0; i < 16; ++i) {
    work_pal[i] = loaded[i];
    ApplyEntry(i);
  }
  return true;
}
