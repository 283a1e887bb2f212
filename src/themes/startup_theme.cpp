#include "platform/terminal/startup_theme.h"

#include <fstream>

#include "themes/theme.h"

namespace term {

bool ThemeAsPaletteFile(const char* path, std::string* palette_file) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(themes::kMaxThemeBytes + 1, '\0');
  in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  themes::Theme theme;
  themes::Recognition found = themes::ReadAny(bytes, &theme);
  if (!found.read || found.format == themes::Format::kPal) return false;
  *palette_file = themes::Write(themes::Format::kPal, theme, "");
  return true;
}

}  // namespace term
