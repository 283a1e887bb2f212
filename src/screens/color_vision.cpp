#include "screens/color_vision.h"

#include "kit/far_data.h"

namespace {

extern const uint32_t linear_light[64];

// Machado, Oliveira and Fernandes, "A Physiologically-based Model for Simulation of Color
// Vision Deficiency", IEEE Transactions on Visualization and Computer Graphics 15(6), 2009:
// their matrices for dichromacy (severity 1.0), which act on linear RGB. Published in
// millionths; here in units of 2^-14, so that a product with a light below 2^16 fits 32 bits
// (the 16-bit program's 64-bit arithmetic costs a kilobyte), each rounded and the largest of
// a row nudged so that every row still sums to one: the greys stay as they are.
PALEDIT_FAR_DATA const int16_t kMatrices[3][9] = {
    {2495, 17246, -3357, 1876, 12882, 1626, -64, -788, 17236},   // protanopia
    {6018, 14101, -3735, 4589, 11018, 777, -194, 704, 15874},    // deuteranopia
    {20570, -1257, -2929, -1285, 15251, 2418, 78, 11327, 4979},  // tritanopia
};

// A level's light in units of 2^14 / 10^9: 0 .. 61035.
int32_t LightOf(int level) { return static_cast<int32_t>((LinearLight(level) + 8192) >> 14); }

// The level whose light is nearest to `light`, in units of 2^-14 of LightOf's: a search of the
// table. Light outside the screen's range is clamped to it.
int16_t NearestLevel(int32_t light) {
  int low = 0;
  int high = 63;
  while (low < high) {
    int middle = (low + high + 1) / 2;
    if (LightOf(middle) << 14 <= light) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  if (low < 63 && (LightOf(low + 1) << 14) - light < light - (LightOf(low) << 14)) ++low;
  return static_cast<int16_t>(low);
}

}  // namespace

namespace {
PALEDIT_FAR_DATA const uint32_t linear_light[64] = {
    0,         1228562,   2457123,   3725128,   5260758,   7113470,   9299643,   11834528,
    14732435,  18006871,  21670655,  25735999,  30214582,  35117609,  40455856,  46239713,
    52479218,  59184090,  66363750,  74027348,  82183781,  90841711,  100009582, 109695632,
    119907908, 130654277, 141942434, 153779915, 166174104, 179132240, 192661425, 206768633,
    221460712, 236744392, 252626292, 269112919, 286210680, 303925882, 322264736, 341233363,
    360837795, 381083978, 401977780, 423524987, 445731311, 468602390, 492143791, 516361013,
    541259489, 566844587, 593121612, 620095811, 647772370, 676156420, 705253036, 735067240,
    765604000, 796868236, 828864815, 861598560, 895074245, 929296597, 964270302, 1000000000,
};
}  // namespace

uint32_t LinearLight(int level) {
  uint32_t light;
  ReadFarData(&linear_light[level & 63], &light, sizeof light);
  return light;
}

Vision NextVision(Vision vision) {
  return static_cast<Vision>((static_cast<uint8_t>(vision) + 1) % 4);
}

Pal_rec SeenWith(Vision vision, const Pal_rec& color) {
  if (vision == Vision::kNormal) return color;
  int16_t matrix[9];
  ReadFarData(kMatrices[static_cast<uint8_t>(vision) - 1], matrix, sizeof matrix);
  const int32_t light[3] = {LightOf(color.r), LightOf(color.g), LightOf(color.b)};
  Pal_rec seen = color;
  for (int row = 0; row < 3; ++row) {
    int32_t sum = 0;
    for (int column = 0; column < 3; ++column) sum += matrix[3 * row + column] * light[column];
    PalComponent(seen, row) = NearestLevel(sum);
  }
  return seen;
}
