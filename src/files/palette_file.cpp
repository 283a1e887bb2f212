#include "files/palette_file.h"

#include "editor/messages.h"
#include "files/save_file.h"
#include "platform/files.h"

namespace {

int16_t& Component(Pal_rec& entry, int component) {
  return component == 0 ? entry.r : component == 1 ? entry.g : entry.b;
}

int16_t Component(const Pal_rec& entry, int component) {
  return component == 0 ? entry.r : component == 1 ? entry.g : entry.b;
}

// A refused file: the tone before the window, which then sounds its own.
void Refuse(const char* text, const ShortStr& name) {
  Beep(3);
  ErrorWindow(ShortStr(text) + name);
}

}  // namespace

void EncodePaletteFile(const Pal_table& table, uint8_t bytes[kPaletteFileBytes]) {
  for (int i = 0; i < 16; ++i) {
    for (int component = 0; component < 3; ++component) {
      bytes[3 * i + component] = static_cast<uint8_t>(
          (Component(table[i], component) + i + kPaletteFileConstant[component]) & 0xFF);
    }
  }
}

PaletteFileVerdict DecodePaletteFile(const uint8_t* bytes, int32_t count, Pal_table& table) {
  if (count < kPaletteFileBytes) return PaletteFileVerdict::kTooShort;
  Pal_table decoded = table;
  for (int i = 0; i < 16; ++i) {
    for (int component = 0; component < 3; ++component) {
      int16_t value =
          static_cast<int16_t>(bytes[3 * i + component] - i - kPaletteFileConstant[component]);
      if (value < 0 || value > 63) return PaletteFileVerdict::kOutOfRange;
      Component(decoded[i], component) = value;
    }
  }
  table = decoded;
  return PaletteFileVerdict::kDecoded;
}

void WritePaletteFile(const ShortStr& name) {
  uint8_t bytes[kPaletteFileBytes];
  EncodePaletteFile(work_pal, bytes);
  SaveFile(name, bytes, kPaletteFileBytes, " Unable to create file ");
}

bool ReadPaletteFile(const ShortStr& name) {
  platform::FileHandle file = platform::OpenFile(ToPath(name).text, platform::kOpenRead);
  if (file == platform::kNoFile) {
    Refuse(" Unable to open ", name);
    return false;
  }
  uint8_t bytes[kPaletteFileBytes];
  int32_t count = platform::ReadFile(file, bytes, kPaletteFileBytes);
  platform::CloseFile(file);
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
