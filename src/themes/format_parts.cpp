// What every format's reader and writer shares: colours in their written forms, a theme
// read from a table by the names its format gives the colours, and the includes.
#include "themes/format_parts.h"

#include <stdio.h>
#include <string.h>

namespace themes {

const char kMadeBy[] = "The 16 colours of a terminal theme, written by palload.";

// ANSI slots 0..7; 8..15 are their bright forms.
const char* const kAnsiNames[8] = {"black", "red",     "green", "yellow",
                                   "blue",  "magenta", "cyan",  "white"};

// Colours ------------------------------------------------------------------------------------

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace {

// `count` (1..4) hexadecimal digits of `text` from `start`.
bool HexRun(const std::string& text, size_t start, size_t count, unsigned* value) {
  if (count < 1 || count > 4 || start + count > text.size()) return false;
  *value = 0;
  for (size_t i = start; i < start + count; ++i) {
    int digit = HexDigit(text[i]);
    if (digit < 0) return false;
    *value = *value * 16 + static_cast<unsigned>(digit);
  }
  return true;
}

}  // namespace

// One to three decimal digits, 0..255.
bool Decimal(const std::string& text, uint8_t* value) {
  std::string digits = Trimmed(text);
  if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != digits.npos)
    return false;
  int number = std::stoi(digits);
  if (number > 255) return false;
  *value = static_cast<uint8_t>(number);
  return true;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// A colour in any of the forms themes write: #rrggbb and X's #rgb, #rrrgggbbb, #rrrrggggbbbb
// (the high eight bits taken; #rgb as #rrggbb with each digit doubled, as terminals read it),
// rrggbb (foot, base16), 0xrrggbb (alacritty), rgb:r/g/b of 1..4 digits a channel, scaled
// (X and OSC 4), rgb(r,g,b) (GTK) and r,g,b (Konsole) in decimal.
bool ParseColor(const std::string& written, Rgb8* color) {
  std::string text = Trimmed(written);
  uint8_t* channels[3] = {&color->red, &color->green, &color->blue};
  if (text.rfind("rgb:", 0) == 0) {
    std::vector<std::string> parts = Split(text.substr(4), '/');
    if (parts.size() != 3) return false;
    for (int c = 0; c < 3; ++c) {
      unsigned value;
      if (!HexRun(parts[c], 0, parts[c].size(), &value)) return false;
      unsigned full = (1u << (4 * parts[c].size())) - 1;
      *channels[c] = static_cast<uint8_t>((value * 255 + full / 2) / full);
    }
    return true;
  }
  bool call = text.rfind("rgb(", 0) == 0 && text.back() == ')';
  if (call || text.find(',') != std::string::npos) {
    std::vector<std::string> parts = Split(call ? text.substr(4, text.size() - 5) : text, ',');
    if (parts.size() != 3) return false;
    for (int c = 0; c < 3; ++c) {
      if (!Decimal(parts[c], channels[c])) return false;
    }
    return true;
  }
  size_t start = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? 2 : text[0] == '#' ? 1 : 0;
  size_t digits = text.size() - start;
  if ((start != 1 && digits != 6) || digits % 3 != 0 || digits == 0 || digits > 12) return false;
  size_t each = digits / 3;
  for (int c = 0; c < 3; ++c) {
    unsigned value;
    if (!HexRun(text, start + c * each, each, &value)) return false;
    *channels[c] = static_cast<uint8_t>(each == 1 ? value * 17 : value >> (4 * (each - 2)));
  }
  return true;
}

std::string Hex(Rgb8 color, const char* prefix) {
  char text[16];
  snprintf(text, sizeof text, "%s%02x%02x%02x", prefix, color.red, color.green, color.blue);
  return text;
}

std::string Decimals(Rgb8 color, const char* between) {
  return std::to_string(color.red) + between + std::to_string(color.green) + between +
         std::to_string(color.blue);
}

Rgb8 Blend(Rgb8 from, Rgb8 to, int part, int parts) {
  auto mix = [&](int a, int b) {
    return static_cast<uint8_t>((a * (parts - part) + b * part + parts / 2) / parts);
  };
  return Rgb8{mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)};
}

bool IsText(const std::string& bytes) { return bytes.find('\0') == std::string::npos; }

// A light theme's background: brighter than middle grey, by the sum of its channels.
bool IsLight(Rgb8 background) {
  return background.red + background.green + background.blue > 3 * 127;
}

Reading Faulty(const std::string& problem) { return Reading{Verdict::kFaulty, problem}; }
Reading NotThisFormat(const std::string& problem) {
  return Reading{Verdict::kNotThisFormat, problem};
}
Reading Read() { return Reading{Verdict::kRead, std::string()}; }

// Shown without its folder: "color5", not "colors/normal/magenta"'s whole path where short.
std::string Shown(const std::string& name) { return "\"" + name + "\""; }

Reading FromValues(const Values& values, const Names& names, Theme* theme) {
  bool any = false;
  for (const std::string& name : names.slots) any |= values.count(name) != 0;
  if (!any) return NotThisFormat("none of its colours, " + Shown(names.slots[0]) + " first");
  Theme read;
  for (int slot = 0; slot < 16; ++slot) {
    auto found = values.find(names.slots[slot]);
    if (found == values.end()) return Faulty("no colour " + Shown(names.slots[slot]));
    if (!ParseColor(found->second, &read.slots[slot])) {
      return Faulty(Shown(names.slots[slot]) + " is " + Shown(found->second) + ", not a colour");
    }
  }
  TakeStandIns(&read);
  // kitty's "cursor none" and the like leave the stand-in.
  auto optional = [&](const std::string& name, Rgb8* color, bool* has) {
    auto found = values.find(name);
    Rgb8 parsed;
    if (!name.empty() && found != values.end() && ParseColor(found->second, &parsed)) {
      *color = parsed;
      *has = true;
    }
  };
  optional(names.foreground, &read.foreground, &read.has_foreground);
  optional(names.background, &read.background, &read.has_background);
  read.cursor = read.foreground;
  optional(names.cursor, &read.cursor, &read.has_cursor);
  *theme = read;
  return Read();
}

// A syntax's table read by name; a file outside the syntax is not this format.
Reading FromSyntax(bool (*parse)(const std::string&, Values*, std::string*),
                   const std::string& text, const Names& names, Theme* theme) {
  Values values;
  std::string problem;
  if (!parse(text, &values, &problem)) return NotThisFormat(problem);
  return FromValues(values, names, theme);
}

// Names of the form prefix + slot number + suffix.
Names Numbered(const std::string& prefix, const std::string& suffix) {
  Names names;
  for (int slot = 0; slot < 16; ++slot) names.slots[slot] = prefix + std::to_string(slot) + suffix;
  return names;
}

Names Halves(const std::string& normal, const std::string& bright, const char* const words[8]) {
  Names names;
  for (int slot = 0; slot < 16; ++slot) {
    names.slots[slot] = (slot < 8 ? normal : bright) + words[slot % 8];
  }
  return names;
}

// The line formats: one "key value" a line, `separator` between them (blanks when 0); with
// where each value stands in `text` when `spans` is given.
Values KeyValueLines(const std::string& text, char separator, const char* comments, Spans* spans) {
  Values values;
  for (size_t position = 0; position < text.size();) {
    size_t line_start = position;
    std::string raw = NextLine(text, &position);
    std::string line = Trimmed(raw);
    if (line.empty() || strchr(comments, line[0]) != nullptr) continue;
    size_t split = separator == 0 ? line.find_first_of(" \t") : line.find(separator);
    if (split == std::string::npos) continue;
    std::string value = Trimmed(line.substr(split + 1));
    // Where the value's first byte stands: after the key and the blanks that follow it.
    size_t at = line_start + raw.find_first_not_of(" \t") + split + 1;
    at = value.empty() ? at : text.find(value, at);
    if (value.size() >= 2 && value[0] == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
      ++at;
    }
    std::string key = Trimmed(line.substr(0, split));
    values[key] = value;
    if (spans != nullptr) (*spans)[key] = Span{at, value.size()};
  }
  return values;
}

// `path` with its "." and "dir/.." parts taken out, so that one file has one name in a loop.
std::string Normal(const std::string& path) {
  std::vector<std::string> kept;
  for (const std::string& part : Split(path, '/')) {
    if (part == "." || (part.empty() && !kept.empty())) continue;
    if (part == ".." && !kept.empty() && kept.back() != ".." && !kept.back().empty()) {
      kept.pop_back();
    } else {
      kept.push_back(part);
    }
  }
  std::string normal;
  for (size_t i = 0; i < kept.size(); ++i) normal += (i > 0 ? "/" : "") + kept[i];
  return kept.size() == 1 && kept[0].empty() ? "/" : normal;
}

bool IncludeChain::Enter(const std::string& name, std::string* bytes, std::string* problem) {
  size_t slash = Current().rfind('/');
  std::string path = Normal(name[0] == '/' || name.rfind("~/", 0) == 0 || slash == std::string::npos
                                ? name
                                : Current().substr(0, slash + 1) + name);
  for (size_t i = 0; i < paths_.size(); ++i) {
    if (paths_[i] != path) continue;
    *problem = "an include loop: " + Shown(paths_[i]);
    for (size_t j = i + 1; j < paths_.size(); ++j) {
      *problem += (j == i + 1 ? " includes " : ", which includes ") + Shown(paths_[j]);
    }
    *problem += (i + 1 == paths_.size() ? " includes " : ", which includes ") + Shown(path);
    return false;
  }
  if (static_cast<int>(paths_.size()) > kMaxIncludeDepth) {
    *problem = "includes nested more than " + std::to_string(kMaxIncludeDepth) + " deep, down to " +
               Shown(path);
    return false;
  }
  std::string why;
  if (!source_.read_file(path, bytes, &why)) {
    *problem = Shown(Current()) + " includes " + Shown(path) + ", which cannot be read: " + why;
    return false;
  }
  read_ += bytes->size();
  if (read_ > kMaxThemeBytes) {
    *problem = "larger than a theme can be with the files it includes";
    return false;
  }
  paths_.push_back(path);
  return true;
}

namespace {

// `text` with each line that `included` finds a file name in replaced by that file's text,
// whose own includes are followed in turn.
bool ExpandIncludes(const std::string& text, std::string (*included)(const std::string& line),
                    IncludeChain* chain, std::string* out, std::string* problem) {
  for (size_t position = 0; position < text.size();) {
    std::string line = NextLine(text, &position);
    std::string name = chain->Follows() ? included(Trimmed(line)) : std::string();
    if (name.empty()) {
      *out += line + "\n";
      continue;
    }
    std::string bytes;
    if (!chain->Enter(name, &bytes, problem)) return false;
    bool expanded = ExpandIncludes(bytes, included, chain, out, problem);
    chain->Leave();
    if (!expanded) return false;
  }
  return true;
}

}  // namespace

// The text of a theme of lines with its includes in place, or faulty where one cannot be.
Reading WithIncludes(const std::string& text, std::string (*included)(const std::string& line),
                     const Source& source, std::string* out) {
  IncludeChain chain(source);
  std::string problem;
  if (!ExpandIncludes(text, included, &chain, out, &problem)) return Faulty(problem);
  return Read();
}

}  // namespace themes
