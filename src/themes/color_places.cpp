// Where each format keeps its colours: the syntaxes' spans under the keys of each colour,
// and the formats of lines and lists found by hand, as their readers read them.
#include "themes/color_places.h"

#include <stdlib.h>
#include <string.h>

#include <map>

#include "platform/terminal/codec/sequences.h"
#include "themes/format_parts.h"

namespace themes {

namespace {

// The keys of each colour in a syntax's table, the places of those the file has.
using Keys = std::vector<std::string>[kColorCount];
void PlacesOf(const Keys& keys, const Spans& spans, Place places[kColorCount]) {
  for (int color = 0; color < kColorCount; ++color) {
    places[color].name = keys[color].empty() ? std::string() : keys[color][0];
    for (const std::string& key : keys[color]) {
      auto found = spans.find(key);
      if (found != spans.end()) places[color].spans.push_back(found->second);
    }
  }
}

void KeysOf(const Names& names, Keys& keys, const std::string& prefix = "") {
  for (int slot = 0; slot < 16; ++slot) keys[slot] = {prefix + names.slots[slot]};
  const std::string* extras[3] = {&names.foreground, &names.background, &names.cursor};
  for (int i = 0; i < 3; ++i) {
    if (!extras[i]->empty()) keys[16 + i] = {prefix + *extras[i]};
  }
}

// X resources count by a resource's last part, so every line of a colour is one of its
// places (palload's own export names the extras for XTerm and URxvt both); a value that
// names a #define stands where the #define gives it. Only the file's own lines: what it
// includes is another file.
void XresourcesPlaces(const std::string& text, Place places[kColorCount]) {
  Spans defines;
  std::map<std::string, std::vector<Span>> lines;
  for (size_t position = 0; position < text.size();) {
    size_t line_start = position;
    std::string raw = NextLine(text, &position);
    std::string line = Trimmed(raw);
    if (line.empty() || line[0] == '!') continue;
    size_t lead = line_start + raw.find_first_not_of(" \t");
    if (line[0] == '#') {
      std::string directive = Trimmed(line.substr(1));
      if (directive.rfind("define", 0) != 0) continue;
      std::string rest = Trimmed(directive.substr(6));
      size_t blank = rest.find_first_of(" \t");
      if (blank == std::string::npos) continue;
      std::string value = Trimmed(rest.substr(blank));
      size_t at = text.find(value, text.find(rest, lead) + blank);
      defines[rest.substr(0, blank)] = Span{at, value.size()};
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = Trimmed(line.substr(0, colon));
    size_t last = name.find_last_of("*.");
    if (last != std::string::npos) name = name.substr(last + 1);
    std::string value = Trimmed(line.substr(colon + 1));
    auto defined = defines.find(value);
    lines[name].push_back(defined != defines.end()
                              ? defined->second
                              : Span{text.find(value, lead + colon + 1), value.size()});
  }
  static const char* const kExtras[3] = {"foreground", "background", "cursorColor"};
  for (int color = 0; color < kColorCount; ++color) {
    places[color].name = color < 16 ? "color" + std::to_string(color) : kExtras[color - 16];
    places[color].spans = lines[places[color].name];
  }
}

// foot: the colours of the theme foot starts with, in each of the sections that the foots
// read it from (palload's own export has both); the cursor's colour is the second of the
// two that [cursor] color= and the theme's cursor= give.
bool FootPlaces(const std::string& text, Place places[kColorCount], std::string* problem) {
  Values values;
  Spans spans;
  if (!ParseIni(text, &values, &spans, problem)) return false;
  auto initial = values.find("main/initial-color-theme");
  if (initial == values.end()) initial = values.find("initial-color-theme");
  bool light = initial != values.end() && (initial->second == "light" || initial->second == "2");
  const std::vector<std::string> sections = {light ? "colors2/" : "colors/",
                                             light ? "colors-light/" : "colors-dark/"};
  Keys keys;
  for (int color = 0; color < kColorCount; ++color) {
    std::string key = color < 16    ? (color < 8 ? "regular" : "bright") + std::to_string(color % 8)
                      : color == 16 ? "foreground"
                      : color == 17 ? "background"
                                    : "cursor";
    if (color == kCursor) keys[color].push_back("cursor/color");
    for (const std::string& section : sections) keys[color].push_back(section + key);
  }
  for (auto& [key, span] : spans) {
    bool cursor =
        key == "cursor/color" || key == sections[0] + "cursor" || key == sections[1] + "cursor";
    size_t blank = text.substr(span.offset, span.length).find_last_of(" \t");
    if (cursor && blank != std::string::npos) {
      span = Span{span.offset + blank + 1, span.length - blank - 1};
    }
  }
  PlacesOf(keys, spans, places);
  return true;
}

// Where `key` names each colour: the 16 slots under `slot_keys` + the slot number, the extras
// under their own keys; `spans` holds the places of the keys the file has.
void NumberedPlaces(const std::string& slot_keys, const char* const extras[3], const Spans& spans,
                    Place places[kColorCount]) {
  Keys keys;
  for (int slot = 0; slot < 16; ++slot) keys[slot] = {slot_keys + std::to_string(slot)};
  for (int i = 0; i < 3; ++i) {
    if (extras[i] != nullptr) keys[16 + i] = {extras[i]};
  }
  PlacesOf(keys, spans, places);
}

// The items of the list that stands at `list` in `text`, each between `separator`s, under
// `key` + " " + its number; blanks around an item are not its own.
void ListItems(const std::string& text, Span list, char separator, const std::string& key,
               Spans* spans) {
  size_t at = list.offset, end = list.offset + list.length;
  for (int index = 0; at <= end; ++index) {
    size_t next = text.find(separator, at);
    if (next == std::string::npos || next > end) next = end;
    size_t first = at, last = next;
    while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    if (last > first) (*spans)[key + " " + std::to_string(index)] = Span{first, last - first};
    at = next + 1;
  }
}

// ghostty: "palette = N=COLOUR" once a slot, the extras as "key = value".
void GhosttyPlaces(const std::string& text, Place places[kColorCount]) {
  Spans spans;
  for (size_t position = 0; position < text.size();) {
    size_t line_start = position;
    std::string raw = NextLine(text, &position);
    std::string line = Trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    size_t equals = raw.find('=');
    if (equals == std::string::npos) continue;
    std::string key = Trimmed(raw.substr(0, equals));
    std::string value = Trimmed(raw.substr(equals + 1));
    size_t at = line_start + raw.find(value, equals + 1);
    if (value.size() >= 2 && value[0] == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
      ++at;
    }
    if (key == "palette") {
      size_t inner = value.find('=');
      if (inner == std::string::npos) continue;
      key = "palette " + Trimmed(value.substr(0, inner));
      std::string color = Trimmed(value.substr(inner + 1));
      at = text.find(color, at + inner + 1);
      value = color;
    }
    spans[key] = Span{at, value.size()};
  }
  static const char* const kExtras[3] = {"foreground", "background", "cursor-color"};
  NumberedPlaces("palette ", kExtras, spans, places);
}

// xfce4-terminal: the palette one list, ';' between its colours, in [Scheme] or the
// terminalrc's [Configuration], the section read last counting.
bool Xfce4Places(const std::string& text, Place places[kColorCount], std::string* problem) {
  Values values;
  Spans found, spans;
  if (!ParseIni(text, &values, &found, problem)) return false;
  for (const char* section : {"Configuration/", "Scheme/"}) {
    for (const char* key : {"ColorForeground", "ColorBackground", "ColorCursor"}) {
      auto span = found.find(section + std::string(key));
      if (span != found.end()) spans[key] = span->second;
    }
    auto palette = found.find(section + std::string("ColorPalette"));
    if (palette != found.end()) ListItems(text, palette->second, ';', "ColorPalette", &spans);
  }
  static const char* const kExtras[3] = {"ColorForeground", "ColorBackground", "ColorCursor"};
  NumberedPlaces("ColorPalette ", kExtras, spans, places);
  return true;
}

// gnome-terminal's script, `set_key NAME "VALUE"`, or its dump, NAME=VALUE: a value is
// 'string' or ['string', ...], each string a colour.
void GnomeTerminalPlaces(const std::string& text, Place places[kColorCount]) {
  Spans spans;
  for (size_t position = 0; position < text.size();) {
    size_t line_start = position;
    std::string raw = NextLine(text, &position);
    size_t lead = raw.find_first_not_of(" \t");
    if (lead == std::string::npos) continue;
    std::string key;
    size_t value_at, value_end = raw.find_last_not_of(" \t\r") + 1;
    if (raw.compare(lead, 8, "set_key ") == 0) {
      size_t name_at = raw.find_first_not_of(' ', lead + 8);
      size_t blank = raw.find(' ', name_at);
      if (blank == std::string::npos) continue;
      key = raw.substr(name_at, blank - name_at);
      value_at = raw.find_first_not_of(' ', blank);
      if (value_at == std::string::npos || value_end < value_at + 2 || raw[value_at] != '"' ||
          raw[value_end - 1] != '"') {
        continue;
      }
      ++value_at;
      --value_end;
    } else {
      size_t equals = raw.find('=');
      if (equals == std::string::npos) continue;
      key = raw.substr(lead, equals - lead);
      value_at = equals + 1;
    }
    std::string value = raw.substr(value_at, value_end - value_at);
    size_t base = line_start + value_at;
    if (value.size() >= 2 && value[0] == '[' && value.back() == ']') {
      // Between the quotes: the strings at the odd places, as they are read.
      int index = 0;
      for (size_t open = value.find('\''); open != std::string::npos;) {
        size_t close = value.find('\'', open + 1);
        if (close == std::string::npos) break;
        spans[key + " " + std::to_string(index++)] = Span{base + open + 1, close - open - 1};
        open = value.find('\'', close + 1);
      }
    } else if (value.size() >= 2 && value[0] == '\'' && value.back() == '\'') {
      spans[key] = Span{base + 1, value.size() - 2};
    }
  }
  static const char* const kExtras[3] = {"foreground-color", "background-color",
                                         "cursor-background-color"};
  NumberedPlaces("palette ", kExtras, spans, places);
}

// The sh script: each OSC 4 of a slot (the colour after the slot's number, up to the bell),
// the console's colour of its second half (the slot's hexadecimal digit, then rrggbb), and
// OSC 10, 11 and 12 for the extras.
void ShPlaces(const std::string& text, Place places[kColorCount]) {
  static const char* const kNames[3] = {"OSC 10", "OSC 11", "OSC 12"};
  for (int color = 0; color < kColorCount; ++color) {
    places[color].name = color < 16 ? "OSC 4 " + std::to_string(color) : kNames[color - 16];
  }
  const std::string osc4 = PrintfEscaped(term::kOsc4Introducer), bell = "\\007";
  for (size_t at = text.find(osc4); at != std::string::npos; at = text.find(osc4, at + 1)) {
    size_t semicolon = text.find(';', at + osc4.size());
    size_t end = text.find(bell, at);
    if (semicolon == std::string::npos || end == std::string::npos || end < semicolon) continue;
    int slot = atoi(text.c_str() + at + osc4.size());
    if (slot >= 0 && slot < 16) {
      places[slot].spans.push_back(Span{semicolon + 1, end - semicolon - 1});
    }
  }
  const std::string console = PrintfEscaped(term::kConsoleColorIntroducer);
  for (size_t at = text.find(console); at != std::string::npos; at = text.find(console, at + 1)) {
    size_t digit = at + console.size();
    int slot = digit < text.size() ? HexDigit(text[digit]) : -1;
    if (slot >= 0 && digit + 7 <= text.size()) places[slot].spans.push_back(Span{digit + 1, 6});
  }
  const term::DefaultColor extras[3] = {term::DefaultColor::kForeground,
                                        term::DefaultColor::kBackground,
                                        term::DefaultColor::kCursor};
  for (int i = 0; i < 3; ++i) {
    const std::string start = PrintfEscaped(term::DefaultColorAnswerStart(extras[i]));
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
      size_t end = text.find(bell, at);
      if (end == std::string::npos) continue;
      places[16 + i].spans.push_back(Span{at + start.size(), end - at - start.size()});
    }
  }
}

// The console's lists of one channel of the 16 slots each, in decimal: setvtrgb's three
// lines, the kernel's vt.default_red= .. arguments (the last of each counting).
void ChannelPlaces(Format format, const std::string& text, Place places[kColorCount]) {
  Span lists[3];
  static const char* const kKeys[3] = {"vt.default_red=", "vt.default_grn=", "vt.default_blu="};
  if (format == Format::kSetvtrgb) {
    int line = 0;
    for (size_t position = 0; position < text.size() && line < 3;) {
      size_t start = position;
      std::string raw = NextLine(text, &position);
      if (Trimmed(raw).empty()) continue;
      size_t lead = raw.find_first_not_of(" \t");
      lists[line++] = Span{start + lead, raw.find_last_not_of(" \t\r") + 1 - lead};
    }
  } else {
    for (size_t start = text.find_first_not_of(" \t\r\n"); start != std::string::npos;) {
      size_t end = text.find_first_of(" \t\r\n", start);
      if (end == std::string::npos) end = text.size();
      for (int channel = 0; channel < 3; ++channel) {
        size_t key = strlen(kKeys[channel]);
        if (text.compare(start, key, kKeys[channel]) == 0) {
          lists[channel] = Span{start + key, end - start - key};
        }
      }
      start = text.find_first_not_of(" \t\r\n", end);
    }
  }
  for (int channel = 0; channel < 3; ++channel) {
    Spans items;
    ListItems(text, lists[channel], ',', "", &items);
    for (int slot = 0; slot < 16; ++slot) {
      auto item = items.find(" " + std::to_string(slot));
      if (item != items.end()) places[slot].channels[channel].push_back(item->second);
    }
  }
  for (int slot = 0; slot < 16; ++slot) {
    places[slot].name = format == Format::kSetvtrgb ? "slot " + std::to_string(slot)
                                                    : kKeys[0] + std::to_string(slot);
  }
}

}  // namespace

bool FindPlaces(Format format, const std::string& text, const std::string& scheme,
                Place places[kColorCount], std::string* problem) {
  Values values;
  Spans spans;
  Keys keys;
  switch (format) {
    case Format::kXresources:
      XresourcesPlaces(text, places);
      return true;
    case Format::kKitty:
      KeyValueLines(text, 0, "#", &spans);
      KeysOf(KittyNames(), keys);
      break;
    case Format::kAlacritty:
    case Format::kAlacrittyYaml:
      if (!(format == Format::kAlacritty ? ParseToml(text, &values, &spans, problem)
                                         : ParseYaml(text, &values, &spans, problem))) {
        return false;
      }
      KeysOf(AlacrittyNames(), keys);
      break;
    case Format::kFoot:
      return FootPlaces(text, places, problem);
    case Format::kWindowsTerminal: {
      if (!ParseJson(text, &values, &spans, problem)) return false;
      // A settings.json's scheme: the one `scheme` names, or the only one, as it is read.
      std::string prefix;
      for (const auto& [key, value] : values) {
        size_t slash = key.rfind("schemes/", 0) == 0 ? key.find('/', 8) : std::string::npos;
        if (slash == std::string::npos) continue;
        bool named = key.compare(slash + 1, std::string::npos, "name") == 0 && value == scheme;
        if (named || scheme.empty()) prefix = key.substr(0, slash + 1);
      }
      KeysOf(WindowsNames(), keys, prefix);
      break;
    }
    case Format::kBase16:
    case Format::kBase24: {
      if (!ParseYaml(text, &values, &spans, problem)) return false;
      // The same base under "palette" (the newer files) or at the top (the classic ones).
      const int* base_of_slot = format == Format::kBase16 ? kBase16OfSlot : kBase24OfSlot;
      auto base = [&](int number) {
        return std::vector<std::string>{Base16Name(number), "palette/" + Base16Name(number)};
      };
      for (int slot = 0; slot < 16; ++slot) keys[slot] = base(base_of_slot[slot]);
      keys[kForeground] = base(0x05);
      keys[kBackground] = base(0x00);
      break;
    }
    case Format::kGogh: {
      if (!ParseYaml(text, &values, &spans, problem)) return false;
      KeysOf(GoghNames(), keys);
      break;
    }
    case Format::kWezterm: {
      if (!ParseToml(text, &values, &spans, problem)) return false;
      KeysOf(WeztermNames(), keys);
      break;
    }
    case Format::kTilix: {
      if (!ParseJson(text, &values, &spans, problem)) return false;
      KeysOf(TilixNames(), keys);
      break;
    }
    case Format::kKonsole: {
      if (!ParseIni(text, &values, &spans, problem)) return false;
      KeysOf(KonsoleNames(), keys);
      break;
    }
    case Format::kGhostty:
      GhosttyPlaces(text, places);
      return true;
    case Format::kXfce4Terminal:
      return Xfce4Places(text, places, problem);
    case Format::kGnomeTerminal:
      GnomeTerminalPlaces(text, places);
      return true;
    case Format::kSh:
      ShPlaces(text, places);
      return true;
    case Format::kSetvtrgb:
    case Format::kLinuxCmdline:
      ChannelPlaces(format, text, places);
      return true;
    case Format::kIterm2: {
      static const char* const kExtras[3] = {"Foreground Color", "Background Color",
                                             "Cursor Color"};
      for (int color = 0; color < kColorCount; ++color) {
        Place& place = places[color];
        place.name = color < 16 ? ItermName(color) : kExtras[color - 16];
        Span components[3];
        if (!ItermComponentPlaces(text, place.name, components, &place.space)) continue;
        place.iterm = true;
        for (int c = 0; c < 3; ++c) place.channels[c].push_back(components[c]);
      }
      return true;
    }
    case Format::kVscode: {
      // Inside the colour customisations of a whole settings.json, or the object alone.
      if (!ParseJson(text, &values, &spans, problem)) return false;
      Keys inside;
      KeysOf(VscodeNames(), keys);
      KeysOf(VscodeNames(), inside, std::string(kVscodeSection) + "/");
      for (int color = 0; color < kColorCount; ++color) {
        keys[color].insert(keys[color].end(), inside[color].begin(), inside[color].end());
      }
      break;
    }
    case Format::kPal:  // all colours, which WriteInto writes whole
      return true;
  }
  PlacesOf(keys, spans, places);
  return true;
}

}  // namespace themes
