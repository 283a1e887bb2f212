/*
 * Reads at most one byte past kMaxThemeBytes, so an oversize file still shows as too long, and has
 * ReadAny find the format; on false *palette_file is left untouched.
 */
#include "themes/startup_theme.h"

#include <fstream>

#include "themes/theme.h"

namespace themes {

bool ThemeAsPaletteFile(const char* path, std::string* palette_file) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(kMaxThemeBytes + 1, '\0');
  in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  Theme theme;
  Recognition found = ReadAny(bytes, &theme);
  if (!found.read || found.format == Format::kPal) return false;
  *palette_file = Write(Format::kPal, theme, "");
  return true;
}

}  // namespace themes
