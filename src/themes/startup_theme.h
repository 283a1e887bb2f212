// paledit's start-up file when it is a terminal theme rather than a palette file: it opens as
// the palette file of its colours, each rounded to six bits, so that every theme palload reads
// can be edited.
#pragma once

#include <string>

#include "themes/theme.h"

namespace themes {

// The 48 bytes of that palette file for the theme in the file at `path`, and the theme and
// its format where asked; false where the file is no theme, or is a palette file, which the
// editor reads itself, refusals and all.
bool ThemeAsPaletteFile(const char* path, std::string* palette_file, Theme* theme = nullptr,
                        Format* format = nullptr);

// The first bytes of the file at `path`, one more than a theme may have; "~/" is the home
// folder, as kitty and alacritty take it in their includes. Only a regular file is read,
// opened without waiting. False with why in `problem`: how paledit and palload read the files
// a theme includes.
bool ReadThemeFile(const std::string& path, std::string* bytes, std::string* problem);

}  // namespace themes
