// A theme made from a picture: its sample, clustered, the roles chosen from the clusters.
// What palload --from-picture writes and what paledit PICTURE opens.
#pragma once

#include <string>

#include "themes/theme.h"

namespace picture {

// The theme made from the picture at `path` (dark, or light with `light`), or false with the
// whole reason, to follow "PATH ".
bool ThemeFromPicture(const char* path, bool light, themes::Theme* theme, std::string* problem);

}  // namespace picture
