// Writing a theme's colours into an existing file of its format: each colour's places found
// in the file's bytes (color_places.cpp), and only those bytes changed.
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "themes/color_places.h"
#include "themes/format_parts.h"

namespace themes {

namespace {

// `color` written as `old` writes one: the same notation, as many digits a channel (two at
// least, so that nothing is lost) and the same case; false where `old` is no colour.
bool Respelled(const std::string& old, Rgb8 color, std::string* out) {
  Rgb8 parsed;
  if (!ParseColor(old, &parsed)) return false;
  const uint8_t channels[3] = {color.red, color.green, color.blue};
  bool upper = old.find_first_of("ABCDEF") != std::string::npos &&
               old.find_first_of("abcdef") == std::string::npos;
  // `value` (8 bits) in `digits` hexadecimal digits, scaled as ParseColor reads them back.
  auto hex = [&](unsigned value, size_t digits, bool scaled) {
    unsigned written = digits == 2 ? value
                       : scaled    ? (value * ((1u << (4 * digits)) - 1) + 127) / 255
                                   : (value * 257) >> (16 - 4 * digits);
    char text[8];
    snprintf(text, sizeof text, upper ? "%0*X" : "%0*x", static_cast<int>(digits), written);
    return std::string(text);
  };
  out->clear();
  if (old.rfind("rgb:", 0) == 0) {
    std::vector<std::string> parts = Split(old.substr(4), '/');
    *out = "rgb:";
    for (int c = 0; c < 3; ++c) {
      *out +=
          (c > 0 ? "/" : "") + hex(channels[c], parts[c].size() < 2 ? 2 : parts[c].size(), true);
    }
  } else if (old.find(',') != std::string::npos) {
    // Decimals: each number in its place, the separators and any rgb( ) as they were.
    int c = 0;
    for (size_t at = 0; at < old.size();) {
      if (old[at] < '0' || old[at] > '9') {
        *out += old[at++];
        continue;
      }
      while (at < old.size() && old[at] >= '0' && old[at] <= '9') ++at;
      *out += std::to_string(channels[c++ % 3]);
    }
  } else {
    size_t start = old.rfind("0x", 0) == 0 || old.rfind("0X", 0) == 0 ? 2 : old[0] == '#' ? 1 : 0;
    size_t each = (old.size() - start) / 3;
    *out = old.substr(0, start);
    for (int c = 0; c < 3; ++c) *out += hex(channels[c], each < 2 ? 2 : each, false);
  }
  return ParseColor(*out, &parsed) && parsed == color;
}

}  // namespace

Into WriteInto(Format format, const std::string& bytes, const Theme& theme, bool six_bits,
               const Source& source) {
  auto refused = [](const std::string& problem) { return Into{false, std::string(), problem}; };
  Place places[kColorCount];
  std::string problem;
  Theme old;
  Reading reading = Read(format, bytes, &old, source);
  if (reading.verdict != Verdict::kRead) {
    return refused("is not " + Described(format) + ": " + reading.problem);
  }
  if (format == Format::kIterm2 && bytes.rfind(kBinaryPlistMagic, 0) == 0) {
    return refused(
        "is a binary property list, which palload cannot write into (plutil "
        "-convert xml1 makes it XML)");
  }
  // A palette file is its colours, 48 bytes of them, and whatever may follow them.
  if (format == Format::kPal) return Into{true, Write(format, theme, "") + bytes.substr(48), ""};
  if (!FindPlaces(format, bytes, source.scheme, places, &problem)) {
    return refused("is not " + Described(format) + ": " + problem);
  }
  const Rgb8 olds[kColorCount] = {old.slots[0],   old.slots[1],   old.slots[2],  old.slots[3],
                                  old.slots[4],   old.slots[5],   old.slots[6],  old.slots[7],
                                  old.slots[8],   old.slots[9],   old.slots[10], old.slots[11],
                                  old.slots[12],  old.slots[13],  old.slots[14], old.slots[15],
                                  old.foreground, old.background, old.cursor};
  const Rgb8 news[kColorCount] = {
      theme.slots[0],  theme.slots[1],   theme.slots[2],   theme.slots[3],  theme.slots[4],
      theme.slots[5],  theme.slots[6],   theme.slots[7],   theme.slots[8],  theme.slots[9],
      theme.slots[10], theme.slots[11],  theme.slots[12],  theme.slots[13], theme.slots[14],
      theme.slots[15], theme.foreground, theme.background, theme.cursor};
  const bool has[3] = {theme.has_foreground, theme.has_background, theme.has_cursor};
  static const char* const kExtraNames[3] = {"foreground", "background", "cursor colour"};
  struct Edit {
    Span span;
    std::string text;
    int color;
  };
  std::vector<Edit> edits;
  for (int color = 0; color < kColorCount; ++color) {
    const Place& place = places[color];
    // A colour the theme lacks, or the format does not hold, stays as the file has it.
    if ((color >= 16 && !has[color - 16]) || place.name.empty()) continue;
    std::string what = color < 16 ? "slot " + std::to_string(color) : kExtraNames[color - 16];
    if (place.spans.empty() && place.channels[0].empty()) {
      return refused("has no " + Shown(place.name) + " of its own to write the theme's " + what +
                     " into (a colour in a file it includes is that file's)");
    }
    // The file's own text stays where the theme has its colour: a palette file's 6 bits are
    // the file's colour rounded as the palette file rounds it.
    bool same = six_bits ? platform::ToRgb6(olds[color]) == platform::ToRgb6(news[color])
                         : olds[color] == news[color];
    if (same) continue;
    if (place.iterm) {
      std::string old_components[3], components[3];
      for (int c = 0; c < 3; ++c) {
        old_components[c] = bytes.substr(place.channels[c][0].offset, place.channels[c][0].length);
      }
      if (!ItermComponentsOf(news[color], place.space, old_components, components)) {
        return refused("cannot hold the theme's " + what + " in the colour space of its " +
                       Shown(place.name));
      }
      for (int c = 0; c < 3; ++c) edits.push_back(Edit{place.channels[c][0], components[c], color});
      continue;
    }
    const uint8_t channels[3] = {news[color].red, news[color].green, news[color].blue};
    const uint8_t were[3] = {olds[color].red, olds[color].green, olds[color].blue};
    for (int channel = 0; channel < 3; ++channel) {
      if (channels[channel] == were[channel]) continue;
      for (const Span& span : place.channels[channel]) {
        edits.push_back(Edit{span, std::to_string(channels[channel]), color});
      }
    }
    for (const Span& span : place.spans) {
      std::string written = bytes.substr(span.offset, span.length), text;
      if (!Respelled(written, news[color], &text)) {
        return refused("writes its " + Shown(place.name) + " as " + Shown(written) +
                       ", which is not a colour that palload can put the theme's " + what +
                       " in place of");
      }
      edits.push_back(Edit{span, text, color});
    }
  }
  std::sort(edits.begin(), edits.end(),
            [](const Edit& a, const Edit& b) { return a.span.offset < b.span.offset; });
  std::string out;
  size_t at = 0;
  for (size_t i = 0; i < edits.size(); ++i) {
    const Edit& edit = edits[i];
    if (i > 0 && edit.span.offset < edits[i - 1].span.offset + edits[i - 1].span.length) {
      // One value that holds two of the theme's colours (base16's base08 is red and bright
      // red): it can take only one of them.
      if (edit.span.offset == edits[i - 1].span.offset && edit.text == edits[i - 1].text) continue;
      return refused("holds " + Shown(places[edits[i - 1].color].name) +
                     " for two colours, and "
                     "the theme gives them two different ones");
    }
    out += bytes.substr(at, edit.span.offset - at) + edit.text;
    at = edit.span.offset + edit.span.length;
  }
  out += bytes.substr(at);
  return Into{true, out, std::string()};
}

}  // namespace themes
