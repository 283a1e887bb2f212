// The 16 colours of a palette file as the theme files of other programs. Every format names
// the colours by ANSI slot, so VGA colour c becomes slot c with bits 0 and 2 exchanged, and
// each six-bit component is scaled to eight bits as the terminal backend scales it.
#pragma once

#include <string>

#include "platform/model/vga_model.h"

namespace palload {

enum class ThemeFormat { kSetvtrgb, kXresources, kKitty, kAlacritty, kWindowsTerminal, kSh };

struct ThemeFormatName {
  const char* name;  // as the command line gives it
  ThemeFormat format;
  const char* what;  // one line for --help
};
extern const ThemeFormatName kThemeFormats[];
extern const int kThemeFormatCount;

// The format called `name`, or false.
bool FindThemeFormat(const char* name, ThemeFormat* format);

// The theme of `colors` (VGA colours 0..15). `name` names it where the format has a name
// (Windows Terminal's scheme): a file name, cut down to what the format holds safely.
std::string MakeTheme(ThemeFormat format, const platform::Rgb6 colors[16], const char* name);

}  // namespace palload
