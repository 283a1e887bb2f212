#include "picture/roles.h"

#include <math.h>

#include <algorithm>

namespace picture {

namespace {

using platform::Rgb8;

// Colours of less chroma than this are greys, whose hue says nothing.
constexpr double kGreyChroma = 0.04;
// Clusters smaller than this are specks, not the picture's colours.
constexpr double kLeastShare = 0.002;
// The six hues keep at least this much chroma, so that they never blur into one muddy shade.
constexpr double kLeastHueChroma = 0.08;

// The colour as the palette file would give it back: each channel in six bits.
Rgb8 AsSixBits(Rgb8 color) { return platform::ToRgb8(platform::ToRgb6(color)); }

bool Reads(Rgb8 color, Rgb8 background, double least) {
  return ContrastRatio(color, background) >= least &&
         ContrastRatio(AsSixBits(color), AsSixBits(background)) >= least;
}

// The most chroma up to `chroma` that sRGB can show at this lightness and hue.
double GamutChroma(double l, double chroma, double hue) {
  if (InGamut(FromLch(l, chroma, hue))) return chroma;
  double low = 0, high = chroma;
  for (int step = 0; step < 24; ++step) {
    double middle = (low + high) / 2;
    (InGamut(FromLch(l, middle, hue)) ? low : high) = middle;
  }
  return low;
}

Rgb8 Shown(double l, double chroma, double hue) {
  return ToRgb8(FromLch(l, GamutChroma(l, chroma, hue), hue));
}

// The colour of that hue and chroma nearest lightness `l` that reads on `background` at
// `least`: lifted on a dark background, lowered on a light one, and kept where it reads.
Rgb8 Readable(double l, double chroma, double hue, Rgb8 background, double least, bool light) {
  if (Reads(Shown(l, chroma, hue), background, least)) return Shown(l, chroma, hue);
  double near = l, far = light ? 0.0 : 1.0;  // `far` always reads: black or white
  for (int step = 0; step < 30; ++step) {
    double middle = (near + far) / 2;
    (Reads(Shown(middle, chroma, hue), background, least) ? far : near) = middle;
  }
  return Shown(far, chroma, hue);
}

struct Tone {
  double hue = 0, chroma = 0;            // the picture's mean colour's
  double l = 0.65, colour_chroma = 0.1;  // of its colourful clusters, for a hue it lacks
};

Tone ToneOf(const std::vector<Cluster>& clusters) {
  Tone tone;
  double a = 0, b = 0, l = 0, chroma = 0, share = 0;
  for (const Cluster& cluster : clusters) {
    a += cluster.share * cluster.center.a;
    b += cluster.share * cluster.center.b;
    if (Chroma(cluster.center) >= kGreyChroma) {
      l += cluster.share * cluster.center.l;
      chroma += cluster.share * Chroma(cluster.center);
      share += cluster.share;
    }
  }
  tone.hue = Hue(Lab{0, a, b});
  tone.chroma = hypot(a, b);
  if (share > 0) {
    tone.l = std::clamp(l / share, 0.55, 0.75);
    tone.colour_chroma = std::clamp(chroma / share, kLeastHueChroma, 0.16);
  }
  return tone;
}

// The six hues in ANSI order, and the sRGB primary or secondary each is named for.
const Rgb8 kNamedHues[6] = {{255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                            {0, 0, 255}, {255, 0, 255}, {0, 255, 255}};

struct HueRole {
  double target;        // the named colour's hue
  double below, above;  // how far the hue may lie from it: halfway to each neighbour
};

// The dim grey's least contrast on the background.
constexpr double kLeastDimContrast = 3.0;
// How far a chosen colour's hue may lie from the one its slot is named for, in degrees: an
// orange picture's red stays a red that errors and deletions are read as.
constexpr double kMostDrift = 12;

// Hues nearer than this, in degrees, count as one.
constexpr double kSameHue = 12;

// Each hue's own sector of the circle, so that no cluster can serve two of them, and the
// inner part of it that a chosen colour is drawn into, so that two neighbours stay apart.
constexpr double kInnerPart = 0.6;

void HueRoles(HueRole roles[6]) {
  for (int i = 0; i < 6; ++i) roles[i].target = Hue(ToLab(kNamedHues[i]));
  for (int i = 0; i < 6; ++i) {
    double below = 360, above = 360;
    for (int j = 0; j < 6; ++j) {
      if (j == i) continue;
      double d = HueDifference(roles[j].target, roles[i].target);
      if (d > 0) above = std::min(above, d / 2);
      if (d < 0) below = std::min(below, -d / 2);
    }
    roles[i].below = below;
    roles[i].above = above;
  }
}

}  // namespace

themes::Theme MakeTheme(const std::vector<Cluster>& clusters, bool light) {
  const Tone tone = ToneOf(clusters);
  themes::Theme theme;
  // The background and the text: near-greys of the picture's tone.
  const double tint = std::min(tone.chroma, 0.035);
  const Rgb8 background = Shown(light ? 0.965 : 0.19, light ? tint * 0.6 : tint, tone.hue);
  theme.slots[0] = background;
  theme.slots[7] =
      Readable(light ? 0.34 : 0.86, std::min(tint, 0.025), tone.hue, background, 7.0, light);
  theme.slots[15] =
      Readable(light ? 0.2 : 0.97, std::min(tint, 0.012), tone.hue, background, 10.0, light);
  // Dim, for comments and hints, but still read at 3:1, as large text must be.
  theme.slots[8] = Readable(light ? 0.68 : 0.46, std::min(tint, 0.03), tone.hue, background,
                            kLeastDimContrast, light);

  HueRole roles[6];
  HueRoles(roles);
  const Cluster* cursor_from = nullptr;
  int cursor_slot = 15;
  for (int i = 0; i < 6; ++i) {
    const HueRole& role = roles[i];
    // The picture's colour nearest this hue within its sector. Hues closer than kSameHue
    // look alike, and of those the most colourful is taken: a dull dark red is nearer red
    // than a bright one only by a few degrees.
    const Cluster* chosen = nullptr;
    double chosen_distance = 0;
    for (const Cluster& cluster : clusters) {
      if (cluster.share < kLeastShare || Chroma(cluster.center) < kGreyChroma) continue;
      double d = HueDifference(Hue(cluster.center), role.target);
      if (d < -role.below || d >= role.above) continue;
      double distance = std::max(fabs(d), kSameHue);
      if (chosen == nullptr || distance < chosen_distance ||
          (distance == chosen_distance && Chroma(cluster.center) > Chroma(chosen->center))) {
        chosen = &cluster;
        chosen_distance = distance;
      }
    }
    double l = tone.l, chroma = tone.colour_chroma, hue = role.target;
    if (chosen != nullptr) {
      double d = HueDifference(Hue(chosen->center), role.target);
      hue = role.target + std::clamp(d, -std::min(kInnerPart * role.below, kMostDrift),
                                     std::min(kInnerPart * role.above, kMostDrift));
      l = chosen->center.l;
      chroma = std::max(Chroma(chosen->center), kLeastHueChroma);
      if (cursor_from == nullptr || chosen->share > cursor_from->share) {
        cursor_from = chosen;
        cursor_slot = 9 + i;
      }
    }
    // The ordinary form reads at 4.5:1 on a dark background; on a light one it keeps room
    // for a brighter form that still does.
    l = light ? std::max(l, 0.45) : std::min(l, 0.78);
    Rgb8 normal = Readable(l, chroma, hue, background, light ? 6.0 : kLeastContrast, light);
    theme.slots[1 + i] = normal;
    double normal_l = ToLab(normal).l;
    theme.slots[9 + i] = Readable(std::min(normal_l + (light ? 0.08 : 0.1), 0.97), chroma * 1.1,
                                  hue, background, kLeastContrast, light);
  }
  theme.foreground = theme.slots[7];
  theme.background = background;
  theme.cursor = theme.slots[cursor_slot];
  theme.has_foreground = theme.has_background = theme.has_cursor = true;
  return theme;
}

}  // namespace picture
