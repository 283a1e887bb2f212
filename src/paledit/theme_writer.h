// Alt-W on Linux: the palette written back into the theme paledit was started on, in the
// theme's own format, only its colour values changed.
#pragma once

#include "themes/theme.h"

namespace paledit {

// The theme in the file at `path` (its name on the disk) opened as `theme`, read as
// `format`: Alt-W writes into it from now on.
void WriteBackInto(const char* path, const themes::Theme& theme, themes::Format format);

// The palette being edited as a theme, for Alt-I: that of the theme paledit was started on
// with the edited colours, as Alt-W writes it, or the palette's own colours where there was
// none; `six_bits` where it comes from a palette file and keeps only six bits a channel.
themes::Theme EditedTheme(bool* six_bits);

}  // namespace paledit
