// The formats written in JSON: Windows Terminal's schemes, Tilix's and VS Code's settings.
#include <stdlib.h>

#include "themes/format_parts.h"

namespace themes {

namespace {

const char* const kWindowsNames[8] = {"black", "red",    "green", "yellow",
                                      "blue",  "purple", "cyan",  "white"};
const char* const kWindowsBrightNames[8] = {"brightBlack",  "brightRed",  "brightGreen",
                                            "brightYellow", "brightBlue", "brightPurple",
                                            "brightCyan",   "brightWhite"};

}  // namespace

Names WindowsNames() {
  Names names;
  for (int slot = 0; slot < 16; ++slot) {
    names.slots[slot] = slot < 8 ? kWindowsNames[slot] : kWindowsBrightNames[slot - 8];
  }
  names.foreground = "foreground";
  names.background = "background";
  names.cursor = "cursorColor";
  return names;
}

// A scheme alone, as the "schemes" list holds it, or a whole settings.json with that list:
// the scheme `wanted` names, or the only one.
Reading ReadWindowsTerminal(const std::string& text, const std::string& wanted, Theme* theme) {
  Values values;
  std::string problem;
  if (!ParseJson(text, &values, &problem)) return NotThisFormat(problem);
  // Each scheme's members by its place in the list, and its name.
  std::map<int, Values> schemes;
  const std::string list = "schemes/";
  for (auto at = values.lower_bound(list); at != values.end() && at->first.rfind(list, 0) == 0;
       ++at) {
    size_t slash = at->first.find('/', list.size());
    if (slash == std::string::npos) continue;
    int index = atoi(at->first.c_str() + list.size());
    schemes[index][at->first.substr(slash + 1)] = at->second;
  }
  Values chosen = values;
  if (!schemes.empty()) {
    // "A", "B" and "C": as the message lists them.
    std::string names;
    size_t listed = 0;
    for (const auto& [index, scheme] : schemes) {
      auto name = scheme.find("name");
      names += listed == 0 ? "" : listed + 1 == schemes.size() ? " and " : ", ";
      ++listed;
      names += name != scheme.end() ? Shown(name->second) : "scheme " + std::to_string(index + 1);
    }
    if (wanted.empty() && schemes.size() > 1) {
      return Faulty("it holds " + std::to_string(schemes.size()) + " schemes, " + names +
                    "; --scheme NAME picks one");
    }
    chosen.clear();
    for (const auto& [index, scheme] : schemes) {
      auto name = scheme.find("name");
      if (wanted.empty() || (name != scheme.end() && name->second == wanted)) chosen = scheme;
    }
    if (chosen.empty()) return Faulty("no scheme " + Shown(wanted) + " among its " + names);
  } else if (!wanted.empty()) {
    auto name = values.find("name");
    if (name != values.end() && name->second != wanted) {
      return Faulty("its one scheme is " + Shown(name->second) + ", not " + Shown(wanted));
    }
  }
  return FromValues(chosen, WindowsNames(), theme);
}

namespace {

// One JSON member a line: "key": "value".
std::string JsonMember(const std::string& indent, const std::string& key, const std::string& value,
                       bool last = false) {
  return indent + "\"" + key + "\": \"" + value + (last ? "\"\n" : "\",\n");
}

}  // namespace

std::string WriteWindowsTerminal(const Theme& theme, const std::string& name) {
  std::string out = "{\n" + JsonMember("  ", "name", name);
  out += JsonMember("  ", "background", Hex(theme.background));
  out += JsonMember("  ", "foreground", Hex(theme.foreground));
  out += JsonMember("  ", "cursorColor", Hex(theme.cursor));
  for (int slot = 0; slot < 16; ++slot) {
    out += JsonMember("  ", slot < 8 ? kWindowsNames[slot] : kWindowsBrightNames[slot - 8],
                      Hex(theme.slots[slot]), slot == 15);
  }
  return out + "}\n";
}

Names TilixNames() {
  Names names = Numbered("palette/");
  names.foreground = "foreground-color";
  names.background = "background-color";
  names.cursor = "cursor-background-color";
  return names;
}

Reading ReadTilix(const std::string& text, Theme* theme) {
  return FromSyntax(ParseJson, text, TilixNames(), theme);
}

std::string WriteTilix(const Theme& theme, const std::string& name) {
  std::string out = "{\n" + JsonMember("  ", "name", name);
  out += JsonMember("  ", "comment", kMadeBy);
  // As gnome-terminal's profiles: the text and background replace the desktop's together.
  bool own = theme.has_foreground || theme.has_background;
  out += std::string("  \"use-theme-colors\": ") + (own ? "false" : "true") + ",\n";
  if (own) {
    out += JsonMember("  ", "foreground-color", Hex(theme.foreground));
    out += JsonMember("  ", "background-color", Hex(theme.background));
  }
  if (theme.has_cursor) {
    out += "  \"use-cursor-color\": true,\n";
    out += JsonMember("  ", "cursor-background-color", Hex(theme.cursor));
    out += JsonMember("  ", "cursor-foreground-color", Hex(theme.background));
  }
  out += "  \"palette\": [\n";
  for (int slot = 0; slot < 16; ++slot) {
    out += "    \"" + Hex(theme.slots[slot]) + (slot < 15 ? "\",\n" : "\"\n");
  }
  return out + "  ]\n}\n";
}

namespace {

const char* const kVscodeNames[8] = {"Black", "Red",     "Green", "Yellow",
                                     "Blue",  "Magenta", "Cyan",  "White"};

}  // namespace

const char kVscodeSection[] = "workbench.colorCustomizations";

Names VscodeNames() {
  Names names;
  for (int slot = 0; slot < 16; ++slot) {
    names.slots[slot] =
        std::string(slot < 8 ? "terminal.ansi" : "terminal.ansiBright") + kVscodeNames[slot % 8];
  }
  names.foreground = "terminal.foreground";
  names.background = "terminal.background";
  names.cursor = "terminalCursor.foreground";
  return names;
}

// VS Code's settings.json, or only the object of its colour customisations.
Reading ReadVscode(const std::string& text, Theme* theme) {
  Values values;
  std::string problem;
  if (!ParseJson(text, &values, &problem)) return NotThisFormat(problem);
  const std::string prefix = std::string(kVscodeSection) + "/";
  Values colors;
  for (const auto& [key, value] : values) {
    colors[key.rfind(prefix, 0) == 0 ? key.substr(prefix.size()) : key] = value;
  }
  return FromValues(colors, VscodeNames(), theme);
}

std::string WriteVscode(const Theme& theme) {
  std::string out = "{\n  \"" + std::string(kVscodeSection) + "\": {\n";
  if (theme.has_foreground) out += JsonMember("    ", "terminal.foreground", Hex(theme.foreground));
  if (theme.has_background) out += JsonMember("    ", "terminal.background", Hex(theme.background));
  if (theme.has_cursor) out += JsonMember("    ", "terminalCursor.foreground", Hex(theme.cursor));
  for (int slot = 0; slot < 16; ++slot) {
    out += JsonMember(
        "    ",
        std::string(slot < 8 ? "terminal.ansi" : "terminal.ansiBright") + kVscodeNames[slot % 8],
        Hex(theme.slots[slot]), slot == 15);
  }
  return out + "  }\n}\n";
}

}  // namespace themes
