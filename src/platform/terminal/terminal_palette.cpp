#include "platform/terminal/terminal_palette.h"

#include <linux/kd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>

#include "platform/terminal/ansi_colors.h"

namespace term {

namespace {

void AppendHex2(uint8_t value, std::string* out) {
  char digits[3];
  snprintf(digits, sizeof digits, "%02x", value);
  *out += digits;
}

}  // namespace

Rgb8 ToRgb8(platform::Rgb6 color) {
  return Rgb8{Scale6To8(color.red), Scale6To8(color.green), Scale6To8(color.blue)};
}

platform::Rgb6 ToRgb6(Rgb8 color) {
  return platform::Rgb6{ScaleHexTo6(color.red, 2), ScaleHexTo6(color.green, 2),
                        ScaleHexTo6(color.blue, 2)};
}

void StartColors::Take(int slot, Rgb8 color) {
  known_[slot] = true;
  colors_[slot] = color;
}

Rgb8 StartColors::ToSend(int slot, platform::Rgb6 color) const {
  return known_[slot] && ToRgb6(colors_[slot]) == color ? colors_[slot] : ToRgb8(color);
}

bool EnvironmentSays(const char* name, const char* value) {
  const char* actual = getenv(name);
  return actual != nullptr && (value == nullptr || strcmp(actual, value) == 0);
}

// Konsole answers palette queries but does not show palette changes; of the multiplexers,
// tmux shows its panes' palettes, GNU screen does not. tmux is asked first, since screen's
// TERM can be in force inside it.
const char* PaletteChangesIgnoredBy() {
  if (EnvironmentSays("KONSOLE_VERSION", nullptr)) return "Konsole";
  if (EnvironmentSays("TMUX", nullptr)) return nullptr;
  const char* name = getenv("TERM");
  if (EnvironmentSays("STY", nullptr) || (name != nullptr && strncmp(name, "screen", 6) == 0)) {
    return "GNU screen";
  }
  return nullptr;
}

PaletteAccess FindPaletteAccess(int fd) {
  int keyboard_type;
  if (ioctl(fd, KDGKBTYPE, &keyboard_type) == 0) return PaletteAccess::kConsoleDevice;
  if (EnvironmentSays("TERM", "linux")) return PaletteAccess::kConsoleEscape;
  if (PaletteChangesIgnoredBy() != nullptr) return PaletteAccess::kUnchangeable;
  return PaletteAccess::kOsc4;
}

void AppendOsc4Color(int slot, platform::Rgb6 color, std::string* out) {
  AppendOsc4Color(slot, ToRgb8(color), out);
}

void AppendOsc4Color(int slot, Rgb8 color, std::string* out) {
  // OSC 4: one slot of the terminal's palette, ended by BEL, which every such terminal takes.
  *out += "\x1b]4;";
  *out += std::to_string(slot);
  *out += ";rgb:";
  AppendHex2(color.red, out);
  *out += '/';
  AppendHex2(color.green, out);
  *out += '/';
  AppendHex2(color.blue, out);
  *out += '\a';
}

void AppendConsoleColor(int slot, platform::Rgb6 color, std::string* out) {
  // The console's own: ESC ] P, one hex digit for the slot, then rrggbb, no terminator.
  *out += "\x1b]P";
  *out += "0123456789abcdef"[slot & 15];
  AppendHex2(Scale6To8(color.red), out);
  AppendHex2(Scale6To8(color.green), out);
  AppendHex2(Scale6To8(color.blue), out);
}

void MakeConsoleMap(const platform::Rgb6 colors[16], uint8_t map[kConsoleMapBytes]) {
  for (int color = 0; color < 16; ++color) {
    uint8_t* entry = map + 3 * AnsiSlot(color);
    entry[0] = Scale6To8(colors[color].red);
    entry[1] = Scale6To8(colors[color].green);
    entry[2] = Scale6To8(colors[color].blue);
  }
}

bool ReadConsoleMap(int fd, uint8_t map[kConsoleMapBytes]) { return ioctl(fd, GIO_CMAP, map) == 0; }

// The console's map stays set after the program ends, and its next start reads it back.
bool WriteConsoleMap(int fd, const uint8_t map[kConsoleMapBytes]) {
  return ioctl(fd, PIO_CMAP, map) == 0;
}

}  // namespace term
