#include "palload/themes.h"

#include <stdio.h>
#include <string.h>

#include "platform/terminal/ansi_colors.h"
#include "platform/terminal/terminal_palette.h"

namespace palload {

const ThemeFormatName kThemeFormats[] = {
    {"setvtrgb", ThemeFormat::kSetvtrgb, "the Linux console's colour file, for setvtrgb"},
    {"xresources", ThemeFormat::kXresources, "X resources *color0 .. *color15, for xrdb"},
    {"kitty", ThemeFormat::kKitty, "color0 .. color15 lines for kitty.conf"},
    {"alacritty", ThemeFormat::kAlacritty,
     "[colors.normal] and [colors.bright] for alacritty.toml"},
    {"windows-terminal", ThemeFormat::kWindowsTerminal,
     "a colour scheme for the \"schemes\" of Windows Terminal"},
    {"sh", ThemeFormat::kSh, "a shell script that sets the colours again in its terminal"},
};
const int kThemeFormatCount = sizeof kThemeFormats / sizeof kThemeFormats[0];

namespace {

// Written into every format that has comments. X resources go through the C preprocessor,
// so the words must mean nothing to it: no quote marks, no predefined names.
const char kMadeBy[] = "The 16 colours of a palette file, written by palload.";

// ANSI slots 0..7; 8..15 are their bright forms.
const char* const kAnsiNames[8] = {"black", "red",     "green", "yellow",
                                   "blue",  "magenta", "cyan",  "white"};
// Windows Terminal's names for the same slots.
const char* const kWindowsNames[16] = {"black",       "red",          "green",       "yellow",
                                       "blue",        "purple",       "cyan",        "white",
                                       "brightBlack", "brightRed",    "brightGreen", "brightYellow",
                                       "brightBlue",  "brightPurple", "brightCyan",  "brightWhite"};

struct Rgb8 {
  int red, green, blue;
};

Rgb8 SlotColor(const platform::Rgb6 colors[16], int slot) {
  const platform::Rgb6& color = colors[term::AnsiSlot(slot)];
  return Rgb8{term::Scale6To8(color.red), term::Scale6To8(color.green),
              term::Scale6To8(color.blue)};
}

std::string Hex(Rgb8 color) {
  char text[8];
  snprintf(text, sizeof text, "#%02x%02x%02x", color.red, color.green, color.blue);
  return text;
}

// Three lines, red, green and blue, of the 16 slots' components in decimal.
std::string Setvtrgb(const platform::Rgb6 colors[16]) {
  std::string out;
  for (int component = 0; component < 3; ++component) {
    for (int slot = 0; slot < 16; ++slot) {
      Rgb8 color = SlotColor(colors, slot);
      if (slot > 0) out += ',';
      out += std::to_string(component == 0 ? color.red : component == 1 ? color.green : color.blue);
    }
    out += '\n';
  }
  return out;
}

// `before` + the slot number + `between` + the colour, one line a slot.
std::string NumberedLines(const platform::Rgb6 colors[16], const char* comment, const char* before,
                          const char* between) {
  std::string out = std::string(comment) + " " + kMadeBy + "\n";
  for (int slot = 0; slot < 16; ++slot) {
    out += before + std::to_string(slot) + between + Hex(SlotColor(colors, slot)) + "\n";
  }
  return out;
}

std::string Alacritty(const platform::Rgb6 colors[16]) {
  std::string out = std::string("# ") + kMadeBy + "\n";
  for (int half = 0; half < 2; ++half) {
    out += half == 0 ? "\n[colors.normal]\n" : "\n[colors.bright]\n";
    for (int slot = 0; slot < 8; ++slot) {
      out += std::string(kAnsiNames[slot]) + " = \"" + Hex(SlotColor(colors, 8 * half + slot)) +
             "\"\n";
    }
  }
  return out;
}

// The scheme's name: the file's name without its folder and extension, each byte that a
// JSON string cannot hold as it is (a control, a quote, a backslash, or one that may not be
// UTF-8) as an underscore.
std::string SchemeName(const char* path) {
  const char* base = strrchr(path, '/');
  base = base != nullptr ? base + 1 : path;
  const char* dot = strrchr(base, '.');
  size_t length = dot != nullptr && dot != base ? static_cast<size_t>(dot - base) : strlen(base);
  std::string name;
  for (size_t i = 0; i < length; ++i) {
    unsigned char byte = static_cast<unsigned char>(base[i]);
    name +=
        byte < 0x20 || byte > 0x7E || byte == '"' || byte == '\\' ? '_' : static_cast<char>(byte);
  }
  return name.empty() ? "palette" : name;
}

// Background and foreground are colours 0 and 7, the ordinary text of a text screen.
std::string WindowsTerminal(const platform::Rgb6 colors[16], const char* name) {
  std::string out = "{\n  \"name\": \"" + SchemeName(name) + "\",\n";
  out += "  \"background\": \"" + Hex(SlotColor(colors, 0)) + "\",\n";
  out += "  \"foreground\": \"" + Hex(SlotColor(colors, 7)) + "\",\n";
  for (int slot = 0; slot < 16; ++slot) {
    out += std::string("  \"") + kWindowsNames[slot] + "\": \"" + Hex(SlotColor(colors, slot)) +
           (slot < 15 ? "\",\n" : "\"\n");
  }
  return out + "}\n";
}

// The bytes of `sequence` as a printf format: the control characters as octal escapes.
// Nothing else in a palette sequence is special to printf or inside single quotes.
std::string PrintfLine(const std::string& sequence) {
  std::string line = "  printf '";
  for (char byte : sequence) {
    if (byte == '\x1b') {
      line += "\\033";
    } else if (byte == '\a') {
      line += "\\007";
    } else {
      line += byte;
    }
  }
  return line + "'\n";
}

// The same sequences that palload itself sends, one printf a colour.
std::string ShellScript(const platform::Rgb6 colors[16]) {
  std::string out = std::string("#!/bin/sh\n# ") + kMadeBy +
                    "\n# Run in a terminal, it sets them there again.\n"
                    "if [ \"$TERM\" = linux ]; then\n";
  for (int slot = 0; slot < 16; ++slot) {
    std::string sequence;
    term::AppendConsoleColor(slot, colors[term::AnsiSlot(slot)], &sequence);
    out += PrintfLine(sequence);
  }
  out += "else\n";
  for (int slot = 0; slot < 16; ++slot) {
    std::string sequence;
    term::AppendOsc4Color(slot, colors[term::AnsiSlot(slot)], &sequence);
    out += PrintfLine(sequence);
  }
  return out + "fi\n";
}

}  // namespace

bool FindThemeFormat(const char* name, ThemeFormat* format) {
  for (const ThemeFormatName& entry : kThemeFormats) {
    if (strcmp(entry.name, name) == 0) {
      *format = entry.format;
      return true;
    }
  }
  return false;
}

std::string MakeTheme(ThemeFormat format, const platform::Rgb6 colors[16], const char* name) {
  switch (format) {
    case ThemeFormat::kSetvtrgb:
      return Setvtrgb(colors);
    case ThemeFormat::kXresources:
      return NumberedLines(colors, "!", "*color", ": ");
    case ThemeFormat::kKitty:
      return NumberedLines(colors, "#", "color", " ");
    case ThemeFormat::kAlacritty:
      return Alacritty(colors);
    case ThemeFormat::kWindowsTerminal:
      return WindowsTerminal(colors, name);
    case ThemeFormat::kSh:
      return ShellScript(colors);
  }
  return std::string();
}

}  // namespace palload
