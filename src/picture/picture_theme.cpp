/*
 * Chains sampling, clustering and role choice; when the picture cannot be read, the theme stays
 * untouched and ReadPicture's reason stands.
 */
#include "picture/picture_theme.h"

#include "picture/clusters.h"
#include "picture/picture_file.h"
#include "picture/roles.h"

namespace picture {

bool ThemeFromPicture(const char* path, bool light, themes::Theme* theme, std::string* problem) {
  Sample sample;
  if (!ReadPicture(path, &sample, problem)) return false;
  *theme = MakeTheme(FindClusters(sample.pixels), light);
  return true;
}

}  // namespace picture
