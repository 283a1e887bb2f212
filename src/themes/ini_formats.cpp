// The formats of [sections] and key=value lines: foot.ini, Konsole's and xfce4-terminal's
// schemes, and gnome-terminal's profile as a script of dconf keys or its dump.
#include <string.h>

#include "themes/format_parts.h"

namespace themes {

// foot.ini: colours as rrggbb. foot up to 1.22 (Debian 12 has 1.13) reads one theme, in
// [colors], and the cursor's "color=TEXT CURSOR" in [cursor]; 1.23 added a second theme,
// [colors2], chosen by [main] initial-color-theme=2, and moved the cursor's pair into the
// theme as cursor=; 1.27 renamed the two [colors-dark] and [colors-light], chosen by
// initial-color-theme=light. The theme foot would start with is read, under either name.
Reading ReadFoot(const std::string& text, Theme* theme) {
  Values values;
  std::string problem;
  if (!ParseIni(text, &values, &problem)) return NotThisFormat(problem);
  auto initial = values.find("main/initial-color-theme");
  if (initial == values.end()) initial = values.find("initial-color-theme");
  bool light = initial != values.end() && (initial->second == "light" || initial->second == "2");
  // The older name first, so that where a file has both the newer one's colours count.
  const char* const sections[2] = {light ? "colors2/" : "colors/",
                                   light ? "colors-light/" : "colors-dark/"};
  Values chosen;
  auto cursor = values.find("cursor/color");
  if (cursor != values.end()) chosen["cursor"] = cursor->second;
  for (const char* section : sections) {
    for (const auto& [key, value] : values) {
      if (key.rfind(section, 0) == 0) chosen[key.substr(strlen(section))] = value;
    }
  }
  cursor = chosen.find("cursor");
  if (cursor != chosen.end()) chosen["cursor"] = Split(cursor->second, ' ').back();
  Names names;
  for (int slot = 0; slot < 16; ++slot) {
    names.slots[slot] = (slot < 8 ? "regular" : "bright") + std::to_string(slot % 8);
  }
  names.foreground = "foreground";
  names.background = "background";
  names.cursor = "cursor";
  return FromValues(chosen, names, theme);
}

// No one file is read by every foot without a complaint: foot 1.27 warns of [colors] and
// refuses [cursor] color=, Debian's 1.13 refuses [colors-dark] and a cursor= among the
// colours. So both are written, the older first: each foot takes its own and says what it
// skipped of the other's, and [colors-dark] comes last, where 1.13's refusal of it costs
// nothing else.
std::string WriteFoot(const Theme& theme) {
  // foot takes the cursor's text colour with it: the background, a stand-in where the theme
  // has none.
  const std::string cursor = Hex(theme.background, "") + " " + Hex(theme.cursor, "") + "\n";
  auto colors = [&](const char* section, bool with_cursor) {
    std::string out = std::string("\n[") + section + "]\n";
    if (with_cursor && theme.has_cursor) out += "cursor=" + cursor;
    if (theme.has_foreground) out += "foreground=" + Hex(theme.foreground, "") + "\n";
    if (theme.has_background) out += "background=" + Hex(theme.background, "") + "\n";
    for (int slot = 0; slot < 16; ++slot) {
      out += (slot < 8 ? "regular" : "bright") + std::to_string(slot % 8) + "=" +
             Hex(theme.slots[slot], "") + "\n";
    }
    return out;
  };
  return std::string("# ") + kMadeBy +
         "\n# [cursor] and [colors] for foot up to 1.22, [colors-dark] for foot 1.27 and later.\n" +
         (theme.has_cursor ? "\n[cursor]\ncolor=" + cursor : "") + colors("colors", false) +
         colors("colors-dark", true);
}

// Konsole: a section a colour, [Color0] .. [Color7] and [Color0Intense] .. for the bright
// half, each with Color=r,g,b.
Names KonsoleNames() {
  Names names;
  for (int slot = 0; slot < 16; ++slot) {
    names.slots[slot] = "Color" + std::to_string(slot % 8) + (slot < 8 ? "" : "Intense") + "/Color";
  }
  names.foreground = "Foreground/Color";
  names.background = "Background/Color";
  return names;
}

Reading ReadKonsole(const std::string& text, Theme* theme) {
  return FromSyntax(ParseIni, text, KonsoleNames(), theme);
}

std::string WriteKonsole(const Theme& theme, const std::string& name) {
  std::string out = std::string("# ") + kMadeBy + "\n";
  auto section = [&](const std::string& title, Rgb8 color) {
    out += "\n[" + title + "]\nColor=" + Decimals(color, ",") + "\n";
  };
  section("Background", theme.background);
  section("BackgroundIntense", theme.background);
  section("Foreground", theme.foreground);
  section("ForegroundIntense", theme.foreground);
  for (int slot = 0; slot < 16; ++slot) {
    section("Color" + std::to_string(slot % 8) + (slot < 8 ? "" : "Intense"), theme.slots[slot]);
  }
  return out + "\n[General]\nDescription=" + name + "\nOpacity=1\n";
}

// xfce4-terminal: its colour schemes ([Scheme]) and its terminalrc ([Configuration]) say
// the same keys; the palette is one list, ';' between the colours.
Reading ReadXfce4Terminal(const std::string& text, Theme* theme) {
  Values values, flat;
  std::string problem;
  if (!ParseIni(text, &values, &problem)) return NotThisFormat(problem);
  for (const char* section : {"Configuration/", "Scheme/"}) {
    for (const char* key : {"ColorPalette", "ColorForeground", "ColorBackground", "ColorCursor"}) {
      auto found = values.find(section + std::string(key));
      if (found != values.end()) flat[key] = found->second;
    }
  }
  auto palette = flat.find("ColorPalette");
  if (palette != flat.end()) {
    std::string list = palette->second;
    if (!list.empty() && list.back() == ';') list.pop_back();
    std::vector<std::string> colors = Split(list, ';');
    for (size_t i = 0; i < colors.size() && i < 16; ++i) {
      flat["ColorPalette " + std::to_string(i)] = colors[i];
    }
  }
  Names names = Numbered("ColorPalette ");
  names.foreground = "ColorForeground";
  names.background = "ColorBackground";
  names.cursor = "ColorCursor";
  return FromValues(flat, names, theme);
}

std::string WriteXfce4Terminal(const Theme& theme, const std::string& name) {
  std::string out = std::string("# ") + kMadeBy + "\n[Scheme]\nName=" + name + "\n";
  if (theme.has_foreground) out += "ColorForeground=" + Hex(theme.foreground) + "\n";
  if (theme.has_background) out += "ColorBackground=" + Hex(theme.background) + "\n";
  if (theme.has_cursor)
    out += "ColorCursorUseDefault=FALSE\nColorCursor=" + Hex(theme.cursor) + "\n";
  out += "ColorPalette=";
  for (int slot = 0; slot < 16; ++slot) out += Hex(theme.slots[slot]) + (slot < 15 ? ";" : "\n");
  return out;
}

// gnome-terminal keeps its profiles in dconf. This reads the script palload writes, whose
// lines say `set_key NAME "VALUE"`, and `dconf dump` of a profile, whose lines say
// NAME=VALUE; a value is a GVariant text: 'string' or ['string', ...].
Reading ReadGnomeTerminal(const std::string& text, Theme* theme) {
  Values values;
  for (size_t position = 0; position < text.size();) {
    std::string line = Trimmed(NextLine(text, &position));
    std::string key, value;
    if (line.rfind("set_key ", 0) == 0) {
      std::string rest = Trimmed(line.substr(8));
      size_t blank = rest.find(' ');
      if (blank == std::string::npos) continue;
      key = rest.substr(0, blank);
      value = Trimmed(rest.substr(blank));
      if (value.size() < 2 || value[0] != '"' || value.back() != '"') continue;
      value = value.substr(1, value.size() - 2);
    } else {
      size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      key = line.substr(0, equals);
      value = line.substr(equals + 1);
    }
    if (value.size() >= 2 && value[0] == '[' && value.back() == ']') {
      std::vector<std::string> items = Split(value.substr(1, value.size() - 2), '\'');
      // Between the quotes: the strings at the odd places, commas at the even.
      for (size_t i = 1; i < items.size(); i += 2) {
        values[key + " " + std::to_string(i / 2)] = items[i];
      }
    } else if (value.size() >= 2 && value[0] == '\'' && value.back() == '\'') {
      values[key] = value.substr(1, value.size() - 2);
    }
  }
  Names names = Numbered("palette ");
  names.foreground = "foreground-color";
  names.background = "background-color";
  names.cursor = "cursor-background-color";
  return FromValues(values, names, theme);
}

std::string WriteGnomeTerminal(const Theme& theme, const std::string& name) {
  // A profile is listed by its id in the list; a list never written holds only the default
  // profile, which has this fixed id and must stay.
  std::string out = std::string("#!/bin/sh\n# ") + kMadeBy +
                    "\n# Run it to add them to gnome-terminal as a new profile, " + name +
                    ".\nset -e\n"
                    "base=/org/gnome/terminal/legacy/profiles:\n"
                    "id=$(cat /proc/sys/kernel/random/uuid)\n"
                    "set_key() { dconf write \"$base/:$id/$1\" \"$2\"; }\n";
  out += "set_key visible-name \"'" + name + "'\"\n";
  out += "set_key palette \"[";
  for (int slot = 0; slot < 16; ++slot) {
    out += (slot > 0 ? ", '" : "'") + Hex(theme.slots[slot]) + "'";
  }
  out += "]\"\n";
  // The profile's own text and background replace the desktop theme's together, so a theme
  // with one of them gives the other's stand-in too; one with neither keeps the desktop's.
  if (theme.has_foreground || theme.has_background) {
    out += "set_key use-theme-colors \"false\"\n";
    out += "set_key foreground-color \"'" + Hex(theme.foreground) + "'\"\n";
    out += "set_key background-color \"'" + Hex(theme.background) + "'\"\n";
  }
  out += "set_key bold-color-same-as-fg \"true\"\n";
  if (theme.has_cursor) {
    out += "set_key cursor-colors-set \"true\"\n";
    out += "set_key cursor-background-color \"'" + Hex(theme.cursor) + "'\"\n";
    out += "set_key cursor-foreground-color \"'" + Hex(theme.background) + "'\"\n";
  }
  out +=
      "list=$(dconf read \"$base/list\")\n"
      "case \"$list\" in\n"
      "  ''|'@as []') list=\"['b1dcc9dd-5262-4d8d-a863-c897e6d979b9', '$id']\" ;;\n"
      "  *) list=\"${list%]}, '$id']\" ;;\n"
      "esac\n"
      "dconf write \"$base/list\" \"$list\"\n"
      "echo \"gnome-terminal has a new profile: " +
      name + "\"\n";
  return out;
}

}  // namespace themes
