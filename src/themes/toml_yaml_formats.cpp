// The formats written in TOML or YAML: alacritty's (both, with their imports), WezTerm's,
// base16's and base24's schemes and Gogh's themes.
#include <stdio.h>

#include "themes/format_parts.h"

namespace themes {

Names AlacrittyNames() {
  Names names = Halves("colors/normal/", "colors/bright/", kAnsiNames);
  names.foreground = "colors/primary/foreground";
  names.background = "colors/primary/background";
  names.cursor = "colors/cursor/cursor";
  return names;
}

namespace {

// The values of the files that `own` imports, in order, each over those before it and under
// the file that imports it: alacritty's import = [...] (under [general] since 0.14), its
// YAML's import: list.
bool Imported(Parser parse, const Values& own, IncludeChain* chain, Values* values,
              std::string* problem) {
  if (!chain->Follows()) return true;
  for (const char* list : {"import/", "general/import/"}) {
    for (int i = 0;; ++i) {
      auto found = own.find(list + std::to_string(i));
      if (found == own.end() || found->second.empty()) break;
      std::string bytes;
      if (!chain->Enter(found->second, &bytes, problem)) return false;
      Values theirs;
      bool read = parse(bytes, &theirs, problem);
      if (!read) *problem = Shown(chain->Current()) + ", which it imports: " + *problem;
      read = read && Imported(parse, theirs, chain, values, problem);
      chain->Leave();
      if (!read) return false;
      for (const auto& [key, value] : theirs) (*values)[key] = value;
    }
  }
  return true;
}

}  // namespace

Reading ReadAlacritty(Parser parse, const std::string& text, const Source& source, Theme* theme) {
  Values own, values;
  std::string problem;
  if (!parse(text, &own, &problem)) return NotThisFormat(problem);
  IncludeChain chain(source);
  if (!Imported(parse, own, &chain, &values, &problem)) return Faulty(problem);
  for (const auto& [key, value] : own) values[key] = value;
  return FromValues(values, AlacrittyNames(), theme);
}

// The same tables as TOML or YAML: `table` opens one, `entry` writes a key and its string.
std::string Alacritty(const Theme& theme, bool yaml) {
  std::string out = std::string("# ") + kMadeBy + "\n";
  auto table = [&](const char* name) {
    out += yaml ? std::string("  ") + name + ":\n" : std::string("\n[colors.") + name + "]\n";
  };
  auto entry = [&](const std::string& key, const std::string& color) {
    out += yaml ? "    " + key + ": '" + color + "'\n" : key + " = \"" + color + "\"\n";
  };
  if (yaml) out += "colors:\n";
  if (theme.has_background || theme.has_foreground) table("primary");
  if (theme.has_background) entry("background", Hex(theme.background));
  if (theme.has_foreground) entry("foreground", Hex(theme.foreground));
  if (theme.has_cursor) {
    // Without a background of its own, the text under the cursor is that of its cell.
    table("cursor");
    entry("text", theme.has_background ? Hex(theme.background) : "CellBackground");
    entry("cursor", Hex(theme.cursor));
  }
  for (int half = 0; half < 2; ++half) {
    table(half == 0 ? "normal" : "bright");
    for (int slot = 0; slot < 8; ++slot) {
      entry(kAnsiNames[slot], Hex(theme.slots[8 * half + slot]));
    }
  }
  return out;
}

Names WeztermNames() {
  Names names;
  for (int slot = 0; slot < 16; ++slot) {
    names.slots[slot] = (slot < 8 ? "colors/ansi/" : "colors/brights/") + std::to_string(slot % 8);
  }
  names.foreground = "colors/foreground";
  names.background = "colors/background";
  names.cursor = "colors/cursor_bg";
  return names;
}

Reading ReadWezterm(const std::string& text, Theme* theme) {
  return FromSyntax(ParseToml, text, WeztermNames(), theme);
}

std::string WriteWezterm(const Theme& theme, const std::string& name) {
  std::string out = std::string("# ") + kMadeBy + "\n\n[colors]\n";
  if (theme.has_foreground) out += "foreground = \"" + Hex(theme.foreground) + "\"\n";
  if (theme.has_background) out += "background = \"" + Hex(theme.background) + "\"\n";
  if (theme.has_cursor) {
    out += "cursor_bg = \"" + Hex(theme.cursor) + "\"\n";
    out += "cursor_border = \"" + Hex(theme.cursor) + "\"\n";
    if (theme.has_background) out += "cursor_fg = \"" + Hex(theme.background) + "\"\n";
  }
  for (int half = 0; half < 2; ++half) {
    out += half == 0 ? "ansi = [" : "brights = [";
    for (int slot = 0; slot < 8; ++slot) {
      out += (slot > 0 ? ", \"" : "\"") + Hex(theme.slots[8 * half + slot]) + "\"";
    }
    out += "]\n";
  }
  return out + "\n[metadata]\nname = \"" + name + "\"\n";
}

std::string Base16Name(int base) {
  char name[16];
  snprintf(name, sizeof name, "base%02X", base);
  return name;
}

namespace {

// The bases of a scheme: `count` of them, base00 first. The classic scheme files name them at
// the top; the newer (tinted) ones under "palette".
Reading ReadBases(const std::string& text, int count, Rgb8 bases[24]) {
  Values values;
  std::string problem;
  if (!ParseYaml(text, &values, &problem)) return NotThisFormat(problem);
  Values flat;
  for (const auto& [key, value] : values) {
    flat[key.rfind("palette/", 0) == 0 ? key.substr(8) : key] = value;
  }
  bool extended = false;
  for (int base = 16; base < 24; ++base) extended |= flat.count(Base16Name(base)) != 0;
  if (count > 16 && !extended) return NotThisFormat("no base10 .. base17: a base16 scheme");
  // Every base must be a colour, though not all of them reach the terminal; FromValues takes
  // 16 at a time.
  for (int first = 0; first < count; first += 16) {
    Names names;
    for (int base = first; base < first + 16; ++base) {
      names.slots[base - first] = Base16Name(base < count ? base : first);
    }
    Theme part;
    Reading reading = FromValues(flat, names, &part);
    if (reading.verdict != Verdict::kRead) return reading;
    for (int base = first; base < first + 16 && base < count; ++base) {
      bases[base] = part.slots[base - first];
    }
  }
  return Read();
}

}  // namespace

// A scheme of `count` bases, each slot on the base `base_of_slot` names.
Reading ReadScheme(const std::string& text, int count, const int base_of_slot[16], Theme* theme) {
  Rgb8 bases[24];
  Reading reading = ReadBases(text, count, bases);
  if (reading.verdict != Verdict::kRead) return reading;
  for (int slot = 0; slot < 16; ++slot) theme->slots[slot] = bases[base_of_slot[slot]];
  // The schemes' own templates give the terminal these; the cursor is the text's.
  theme->foreground = theme->cursor = bases[0x5];
  theme->background = bases[0x0];
  theme->has_foreground = theme->has_background = true;
  theme->has_cursor = false;
  return Read();
}

namespace {

std::string WriteBases(const Rgb8* bases, int count, const char* system, const std::string& name) {
  std::string out = std::string("# ") + kMadeBy + "\nsystem: \"" + system + "\"\nname: \"" + name +
                    "\"\nauthor: \"palload\"\npalette:\n";
  for (int base = 0; base < count; ++base) {
    out += "  " + Base16Name(base) + ": \"" + Hex(bases[base]) + "\"\n";
  }
  return out;
}

}  // namespace

// The bases no slot shows: base03 and base04 a third and two thirds of the way from bright
// black to the foreground, orange base09 between bright red and bright yellow, brown base0F
// between bright red and the background, base10 and base11 a third and two thirds of the way
// from the background to black (to white for a light one), darker (lighter) still.
std::string WriteBase24(const Theme& theme, const std::string& name) {
  Rgb8 bases[24];
  for (int slot = 0; slot < 16; ++slot) bases[kBase24OfSlot[slot]] = theme.slots[slot];
  bases[0x00] = theme.background;
  bases[0x05] = theme.foreground;
  bases[0x03] = Blend(bases[0x02], bases[0x05], 1, 3);
  bases[0x04] = Blend(bases[0x02], bases[0x05], 2, 3);
  bases[0x09] = Blend(bases[0x08], bases[0x0A], 1, 2);
  bases[0x0F] = Blend(bases[0x08], bases[0x00], 1, 2);
  Rgb8 edge = IsLight(theme.background) ? Rgb8{255, 255, 255} : Rgb8{0, 0, 0};
  bases[0x10] = Blend(theme.background, edge, 1, 3);
  bases[0x11] = Blend(theme.background, edge, 2, 3);
  return WriteBases(bases, 24, "base24", name);
}

// The six bases no slot shows are made between their neighbours: base01 and base02 on the
// way from base00 to base03, base04 between base03 and base05, base06 between base05 and
// base07, orange base09 between red and yellow, brown base0F between red and black.
std::string WriteBase16(const Theme& theme, const std::string& name) {
  Rgb8 bases[16];
  for (int slot = 15; slot >= 0; --slot) bases[kBase16OfSlot[slot]] = theme.slots[slot];
  bases[0x1] = Blend(bases[0x0], bases[0x3], 1, 3);
  bases[0x2] = Blend(bases[0x0], bases[0x3], 2, 3);
  bases[0x4] = Blend(bases[0x3], bases[0x5], 1, 2);
  bases[0x6] = Blend(bases[0x5], bases[0x7], 1, 2);
  bases[0x9] = Blend(bases[0x8], bases[0xA], 1, 2);
  bases[0xF] = Blend(bases[0x8], bases[0x0], 1, 2);
  return WriteBases(bases, 16, "base16", name);
}

namespace {

// Gogh's themes: color_01 .. color_16 in the ANSI order, from 1, with the background,
// foreground and cursor beside them.
std::string GoghName(int slot) {
  // Room for any int, though a slot is 0..15.
  char name[24];
  snprintf(name, sizeof name, "color_%02d", slot + 1);
  return name;
}

}  // namespace

Names GoghNames() {
  Names names;
  for (int slot = 0; slot < 16; ++slot) names.slots[slot] = GoghName(slot);
  names.foreground = "foreground";
  names.background = "background";
  names.cursor = "cursor";
  return names;
}

Reading ReadGogh(const std::string& text, Theme* theme) {
  return FromSyntax(ParseYaml, text, GoghNames(), theme);
}

// As Gogh's own files are laid out: name, author and variant first, each value quoted.
std::string WriteGogh(const Theme& theme, const std::string& name) {
  std::string out = std::string("# ") + kMadeBy + "\n---\nname: '" + name +
                    "'\nauthor: 'palload'\nvariant: '" +
                    (IsLight(theme.background) ? "light" : "dark") + "'\n\n";
  for (int slot = 0; slot < 16; ++slot) {
    out += GoghName(slot) + ": '" + Hex(theme.slots[slot]) + "'\n";
  }
  out += "\nbackground: '" + Hex(theme.background) + "'\n";
  out += "foreground: '" + Hex(theme.foreground) + "'\n";
  return out + "cursor: '" + Hex(theme.cursor) + "'\n";
}

}  // namespace themes
