// Where each colour of a theme stands in the bytes of a file of its format, for WriteInto
// to put new colours in their place.
#pragma once

#include <string>
#include <vector>

#include "themes/syntax.h"
#include "themes/theme.h"

namespace themes {

// The colours of a theme by number: the 16 slots, then the three extras.
constexpr int kForeground = 16, kBackground = 17, kCursor = 18, kColorCount = 19;

// Where a file writes one of its colours: under `name` (the first of the keys it may have,
// for messages; empty where the format holds no such colour), at each of `spans`, none where
// the file lacks it. A file that writes a colour's channels apart (setvtrgb's three lines)
// has them at `channels`, each in decimal; iTerm2's are reals in the colour space `space`
// names.
struct Place {
  std::string name;
  std::vector<Span> spans;
  std::vector<Span> channels[3];
  bool iterm = false;
  std::string space;
};

// The places of each colour in `text`, a file of `format`; false with `problem` where the
// file cannot be read so. `scheme` names the scheme of a Windows Terminal settings.json.
bool FindPlaces(Format format, const std::string& text, const std::string& scheme,
                Place places[kColorCount], std::string* problem);

}  // namespace themes
