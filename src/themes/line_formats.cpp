// The formats of one colour a line: X resources, kitty.conf and ghostty's config, the first
// two with the files they include.
#include "themes/format_parts.h"

namespace themes {

namespace {

// X resources: "name: value", '!' comments, and the C preprocessor's #define, which themes use
// to name their colours. A resource counts by its last component, whatever the class or
// instance before it (*color0, *.color0, XTerm*color0, URxvt.color0).
// The C preprocessor's #include "FILE" (xrdb runs it): FILE, found from the including file's
// folder. <FILE> is a system header, which no theme is.
std::string XresourcesInclude(const std::string& line) {
  if (line.empty() || line[0] != '#') return std::string();
  std::string directive = Trimmed(line.substr(1));
  if (directive.rfind("include", 0) != 0) return std::string();
  std::string name = Trimmed(directive.substr(7));
  if (name.size() < 3 || name[0] != '"' || name.back() != '"') return std::string();
  return name.substr(1, name.size() - 2);
}

}  // namespace

Reading ReadXresources(const std::string& bytes, const Source& source, Theme* theme) {
  std::string text;
  Reading included = WithIncludes(bytes, XresourcesInclude, source, &text);
  if (included.verdict != Verdict::kRead) return included;
  Values defines, values;
  for (size_t position = 0; position < text.size();) {
    std::string line = Trimmed(NextLine(text, &position));
    if (line.empty() || line[0] == '!') continue;
    if (line[0] == '#') {
      std::string directive = Trimmed(line.substr(1));
      if (directive.rfind("define", 0) != 0) continue;
      std::string rest = Trimmed(directive.substr(6));
      size_t blank = rest.find_first_of(" \t");
      if (blank != std::string::npos) defines[rest.substr(0, blank)] = Trimmed(rest.substr(blank));
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = Trimmed(line.substr(0, colon));
    size_t last = name.find_last_of("*.");
    if (last != std::string::npos) name = name.substr(last + 1);
    std::string value = Trimmed(line.substr(colon + 1));
    auto defined = defines.find(value);
    values[name] = defined != defines.end() ? defined->second : value;
  }
  Names names = Numbered("color");
  names.foreground = "foreground";
  names.background = "background";
  names.cursor = "cursorColor";
  return FromValues(values, names, theme);
}

namespace {

// `before` + the slot number + `between` + the colour, one line a slot, and the extra colours
// the theme has under their names, after each of `extra_befores`.
std::string NumberedLines(const Theme& theme, const char* comment, const char* before,
                          const char* between, const std::vector<std::string>& extra_befores,
                          const char* const extra_names[3]) {
  std::string out = std::string(comment) + " " + kMadeBy + "\n";
  const Rgb8* extras[3] = {&theme.foreground, &theme.background, &theme.cursor};
  const bool has[3] = {theme.has_foreground, theme.has_background, theme.has_cursor};
  for (const std::string& extra_before : extra_befores) {
    for (int i = 0; i < 3; ++i) {
      if (has[i]) out += extra_before + extra_names[i] + between + Hex(*extras[i]) + "\n";
    }
  }
  for (int slot = 0; slot < 16; ++slot) {
    out += before + std::string("color") + std::to_string(slot) + between + Hex(theme.slots[slot]) +
           "\n";
  }
  return out;
}

// kitty.conf's "include FILE", as kitty's theme chooser leaves it: FILE from the including
// file's folder.
std::string KittyInclude(const std::string& line) {
  if (line.rfind("include", 0) != 0 || line.size() < 9 || (line[7] != ' ' && line[7] != '\t')) {
    return std::string();
  }
  return Trimmed(line.substr(8));
}

}  // namespace

Names KittyNames() {
  Names names = Numbered("color");
  names.foreground = "foreground";
  names.background = "background";
  names.cursor = "cursor";
  return names;
}

Reading ReadKitty(const std::string& bytes, const Source& source, Theme* theme) {
  std::string text;
  Reading included = WithIncludes(bytes, KittyInclude, source, &text);
  if (included.verdict != Verdict::kRead) return included;
  return FromValues(KeyValueLines(text, 0, "#"), KittyNames(), theme);
}

std::string WriteXresources(const Theme& theme) {
  // Only terminals read *color0 .. *color15, but every X program reads a loose *foreground
  // and *background: those go to the terminals' own classes alone.
  static const char* const kExtras[3] = {"foreground", "background", "cursorColor"};
  return NumberedLines(theme, "!", "*", ": ", {"XTerm*", "URxvt*"}, kExtras);
}

std::string WriteKitty(const Theme& theme) {
  static const char* const kExtras[3] = {"foreground", "background", "cursor"};
  return NumberedLines(theme, "#", "", " ", {""}, kExtras);
}

// ghostty: "key = value"; the palette as "palette = N=#rrggbb", once a slot.
Reading ReadGhostty(const std::string& text, Theme* theme) {
  Values values;
  for (size_t position = 0; position < text.size();) {
    std::string line = Trimmed(NextLine(text, &position));
    if (line.empty() || line[0] == '#') continue;
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = Trimmed(line.substr(0, equals));
    std::string value = Trimmed(line.substr(equals + 1));
    if (value.size() >= 2 && value[0] == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (key == "palette") {
      size_t inner = value.find('=');
      if (inner == std::string::npos) continue;
      key = "palette " + Trimmed(value.substr(0, inner));
      value = value.substr(inner + 1);
    }
    values[key] = value;
  }
  Names names = Numbered("palette ");
  names.foreground = "foreground";
  names.background = "background";
  names.cursor = "cursor-color";
  return FromValues(values, names, theme);
}

std::string WriteGhostty(const Theme& theme) {
  std::string out = std::string("# ") + kMadeBy + "\n";
  for (int slot = 0; slot < 16; ++slot) {
    out += "palette = " + std::to_string(slot) + "=" + Hex(theme.slots[slot]) + "\n";
  }
  if (theme.has_background) out += "background = " + Hex(theme.background) + "\n";
  if (theme.has_foreground) out += "foreground = " + Hex(theme.foreground) + "\n";
  if (theme.has_cursor) out += "cursor-color = " + Hex(theme.cursor) + "\n";
  return out;
}

}  // namespace themes
