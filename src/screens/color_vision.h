// The palette as eyes that lack one kind of cone see it: protanopia (no long-wavelength, red
// cones), deuteranopia (no medium, green) and tritanopia (no short, blue). Integers alone, so
// that the DOS program shows the colours the terminal's does.
#pragma once

#include <stdint.h>

#include "core/palette.h"

enum class Vision : uint8_t { kNormal, kProtanopia, kDeuteranopia, kTritanopia };

// The light of each of the 64 DAC levels v: v / 63 linearised through the sRGB curve, times
// 10^9. WCAG 2's curve is the same on these levels: its bend at 0.03928 and sRGB's at 0.04045
// both fall between levels 2 and 3. Kept out of the DOS program's segment.
uint32_t LinearLight(int level);

// Normal, then each of the three, then normal again.
Vision NextVision(Vision vision);
// The colour as seen with `vision`, in the nearest of the 64 levels; its DAC register kept.
Pal_rec SeenWith(Vision vision, const Pal_rec& color);
