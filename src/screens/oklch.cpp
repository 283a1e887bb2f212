#include "screens/oklch.h"

#include "screens/color_vision.h"

namespace {

// Ottosson's matrices, each row rounded and the largest entry of a row nudged so that the rows
// keep their sums (greys stay grey): linear red, green and blue to cone responses in units of
// 2^-14; the cube roots of those to L, a, b in 2^-13. The ways back are the exact inverses of
// the rounded matrices, rounded in turn, so that a colour comes back as it went: from L, a, b
// in 2^-14, and to linear light in 2^-12.
const int16_t kToCones[9] = {6754, 8787, 843, 3472, 11152, 1760, 1447, 4616, 10321};
const int16_t kToLab[9] = {1724, 6501, -33, 16204, -19895, 3691, 212, 6412, -6624};
const int16_t kFromLab[9] = {16384, 6494, 3537, 16384, -1729, -1045, 16384, -1466, -21161};
const int16_t kFromCones[9] = {16698, -13549, 947, -5196, 10691, -1399, -17, -2882, 6995};

// atan(2^-i) in 2^-24 of a turn, for the rotations of CORDIC.
const int32_t kAtan[16] = {2097152, 1238021, 654136, 332050, 166669, 83416, 41718, 20860,
                           10430,   5215,    2608,   1304,   652,    326,   163,   81};
// The lengths CORDIC's sixteen rotations add, undone: 0.60725 in 2^-16.
constexpr int32_t kCordicGain = 39797;

// A level's light in units of 2^-16: v / 63 through the sRGB curve.
int32_t LightOf(int level) {
  return static_cast<int32_t>((static_cast<uint64_t>(LinearLight(level)) * 281475 + 0x80000000u) >>
                              32);
}

void Multiply(const int16_t* matrix, const int32_t* in, int32_t* out, int shift) {
  for (int row = 0; row < 3; ++row) {
    // No sum overflows: the inputs are light or cube roots from 0 to 1, or L from 0 to 1 with
    // a and b within half of it.
    int32_t sum = int32_t{1} << shift >> 1;
    for (int column = 0; column < 3; ++column) sum += matrix[3 * row + column] * in[column];
    out[row] = sum >> shift;
  }
}

// The cube root of x in units of 2^-16, for x from 0 to 1 in units of 2^-30.
int32_t CubeRoot(int32_t x) {
  if (x <= 0) return 0;
  uint64_t target = static_cast<uint64_t>(x) << 18;
  int32_t low = 0;
  int32_t high = kOkOne;
  while (low < high) {
    int32_t middle = (low + high + 1) / 2;
    uint64_t m = static_cast<uint32_t>(middle);
    if (m * m * m <= target) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

// The nearest level to light x in units of 2^-24, or -1 where x lies outside 0..1 by more than
// the arithmetic's own error (8 units of 2^-16): outside the screen's colours.
constexpr int32_t kSlack = 8 << 8;
int NearestLevel(int32_t x) {
  if (x < -kSlack || x > (kOkOne << 8) + kSlack) return -1;
  int low = 0;
  int high = 63;
  while (low < high) {
    int middle = (low + high + 1) / 2;
    if (2 * x >= (LightOf(middle - 1) + LightOf(middle)) << 8) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

// a, b for chroma c at hue h, by CORDIC's rotations.
void ToAxes(int32_t c, uint16_t h, int32_t* ab) {
  // Turned to within a quarter turn of +a, negated again at the end.
  bool back = static_cast<uint16_t>(h + 0x4000) >= 0x8000;
  int32_t angle = static_cast<int32_t>(static_cast<int16_t>(back ? h + 0x8000 : h)) * 256;
  int32_t x = static_cast<int32_t>((static_cast<int64_t>(c) * kCordicGain) >> 8);
  int32_t y = 0;
  for (int i = 0; i < 16; ++i) {
    int32_t dx = y >> i;
    int32_t dy = x >> i;
    if (angle >= 0) {
      x -= dx;
      y += dy;
      angle -= kAtan[i];
    } else {
      x += dx;
      y -= dy;
      angle += kAtan[i];
    }
  }
  ab[0] = (back ? -x : x) >> 8;
  ab[1] = (back ? -y : y) >> 8;
}

// The 6-bit components of OKLCH's colour, or false outside the screen's colours.
bool ToLevels(int32_t l, int32_t c, uint16_t h, int16_t* levels) {
  int32_t lab[3] = {l, 0, 0};
  ToAxes(c, h, lab + 1);
  int32_t roots[3];
  Multiply(kFromLab, lab, roots, 14);
  // Cone responses in 2^-24, for dark colours' sake: their light is a few units of 2^-16.
  int64_t cones[3];
  for (int i = 0; i < 3; ++i) {
    // In the screen's colours, every cone response lies between 0 and 1.
    if (roots[i] < -kOkOne / 64 || roots[i] > kOkOne + kOkOne / 64) return false;
    int64_t r = roots[i];
    cones[i] = (r * r * r) >> 24;
  }
  for (int i = 0; i < 3; ++i) {
    int64_t light = 0;
    for (int j = 0; j < 3; ++j) light += kFromCones[3 * i + j] * cones[j];
    int level = NearestLevel(static_cast<int32_t>((light + 2048) >> 12));
    if (level < 0) return false;
    levels[i] = static_cast<int16_t>(level);
  }
  return true;
}

}  // namespace

Oklch OklchOf(const Pal_rec& color) {
  const int32_t light[3] = {LightOf(color.r), LightOf(color.g), LightOf(color.b)};
  int32_t cones[3];
  Multiply(kToCones, light, cones, 0);
  int32_t roots[3];
  for (int i = 0; i < 3; ++i) roots[i] = CubeRoot(cones[i]);
  int32_t lab[3];
  Multiply(kToLab, roots, lab, 13);
  // CORDIC's vectoring: (a, b) turned onto +a, the turns adding up to the hue.
  // Scaled up by 2^8, so that the last rotations still move them.
  int32_t x = lab[1] * 256;
  int32_t y = lab[2] * 256;
  int32_t angle = 0;
  if (x < 0) {
    x = -x;
    y = -y;
    angle = 0x8000 << 8;
  }
  for (int i = 0; i < 16; ++i) {
    int32_t dx = y >> i;
    int32_t dy = x >> i;
    if (y > 0) {
      x += dx;
      y -= dy;
      angle += kAtan[i];
    } else {
      x -= dx;
      y += dy;
      angle -= kAtan[i];
    }
  }
  Oklch lch;
  lch.l = lab[0];
  lch.c = static_cast<int32_t>((static_cast<int64_t>(x) * kCordicGain) >> 24);
  lch.h = static_cast<uint16_t>((angle + 128) >> 8);
  return lch;
}

int32_t ChromaWithin(int32_t l, uint16_t h, int32_t c) {
  int16_t levels[3];
  if (ToLevels(l, c, h, levels)) return c;
  int32_t low = 0;
  while (low < c) {
    int32_t middle = (low + c + 1) / 2;
    if (ToLevels(l, middle, h, levels)) {
      low = middle;
    } else {
      c = middle - 1;
    }
  }
  return low;
}

void SetOklch(Pal_rec& color, const Oklch& lch) {
  int32_t l = lch.l < 0 ? 0 : lch.l > kOkOne ? kOkOne : lch.l;
  int16_t levels[3] = {0, 0, 0};
  int32_t c = lch.c < 0 ? 0 : lch.c > kOkOne / 2 ? kOkOne / 2 : lch.c;
  ToLevels(l, ChromaWithin(l, lch.h, c), lch.h, levels);
  color.r = levels[0];
  color.g = levels[1];
  color.b = levels[2];
}
