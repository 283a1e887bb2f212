// The 16 colours made from a picture's clusters, each for its part on a terminal: 0 the
// background, 7 and 15 the text, 8 a dim grey, 1..6 the picture's own colours nearest red,
// green, yellow, blue, magenta and cyan, and 9..14 their brighter forms; every colour but 0
// and 8 reads on 0 at 4.5:1 at least, in 8 bits and in the palette file's 6 alike.
#pragma once

#include <vector>

#include "picture/clusters.h"
#include "themes/theme.h"

namespace picture {

// The least contrast of a colour that must read on the background.
constexpr double kLeastContrast = 4.5;

// The palette, in ANSI order, with the theme's text, background and cursor colours from the
// same choice: a dark background, or with `light` a light one.
themes::Theme MakeTheme(const std::vector<Cluster>& clusters, bool light);

}  // namespace picture
