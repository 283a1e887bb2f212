// iTerm2's .itermcolors, an XML or binary property list, with its colour spaces.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "themes/format_parts.h"

namespace themes {

std::string ItermName(int slot) { return "Ansi " + std::to_string(slot) + " Color"; }

namespace {

// iTerm2: each colour a dictionary of its components, reals 0..1, in the colour space its
// "Color Space" names. iTerm2 takes "sRGB" as it is; "P3", Display P3, has wider primaries;
// "Calibrated", and a colour that names no space (every theme older than the key), is
// macOS's Generic RGB (P22 phosphors, gamma 1.8); "Device" is device RGB, which macOS shows as
// sRGB. The others are converted to sRGB through their linear light, as macOS converts them,
// a colour outside sRGB taken to its edge.
const char* const kItermComponents[3] = {"Red Component", "Green Component", "Blue Component"};

using Matrix3 = double[3][3];

double Determinant(const Matrix3 m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// x where m · x = b, by Cramer's rule.
void Solve(const Matrix3 m, const double b[3], double x[3]) {
  double det = Determinant(m);
  for (int c = 0; c < 3; ++c) {
    Matrix3 q;
    memcpy(q, m, sizeof q);
    for (int r = 0; r < 3; ++r) q[r][c] = b[r];
    x[c] = Determinant(q) / det;
  }
}

// The matrix from a space's linear RGB to XYZ: its primaries' chromaticities (x, y of red,
// green, blue), each scaled by its share of D65 white, so that RGB 1, 1, 1 is that white.
void LinearToXyz(const double primaries[3][2], Matrix3 out) {
  const double white[3] = {0.3127 / 0.3290, 1.0, (1 - 0.3127 - 0.3290) / 0.3290};
  Matrix3 p;
  for (int c = 0; c < 3; ++c) {
    double x = primaries[c][0], y = primaries[c][1];
    p[0][c] = x / y;
    p[1][c] = 1;
    p[2][c] = (1 - x - y) / y;
  }
  double shares[3];
  Solve(p, white, shares);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[r][c] = p[r][c] * shares[c];
  }
}

double SrgbToLinear(double v) { return v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4); }
double LinearToSrgb(double v) {
  v = v < 0 ? 0 : v > 1 ? 1 : v;
  return v <= 0.0031308 ? v * 12.92 : 1.055 * pow(v, 1 / 2.4) - 0.055;
}

enum class ItermSpace { kSrgb, kP3, kGeneric };

// `rgb` (0..1) of `space` as sRGB, 0..1.
void ToSrgb(ItermSpace space, double rgb[3]) {
  if (space == ItermSpace::kSrgb) return;
  static const double kSrgb[3][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
  static const double kP3[3][2] = {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};
  static const double kP22[3][2] = {{0.625, 0.340}, {0.280, 0.595}, {0.155, 0.070}};
  Matrix3 from, to;
  LinearToXyz(space == ItermSpace::kP3 ? kP3 : kP22, from);
  LinearToXyz(kSrgb, to);
  double linear[3], xyz[3] = {0, 0, 0};
  for (int c = 0; c < 3; ++c) {
    linear[c] = space == ItermSpace::kP3 ? SrgbToLinear(rgb[c]) : pow(rgb[c], 1.8);
  }
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) xyz[r] += from[r][c] * linear[c];
  }
  Solve(to, xyz, linear);
  for (int c = 0; c < 3; ++c) rgb[c] = LinearToSrgb(linear[c]);
}

// `rgb` (sRGB, 0..1) in `space`, as ToSrgb takes it back.
void FromSrgb(ItermSpace space, double rgb[3]) {
  if (space == ItermSpace::kSrgb) return;
  static const double kSrgb[3][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
  static const double kP3[3][2] = {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};
  static const double kP22[3][2] = {{0.625, 0.340}, {0.280, 0.595}, {0.155, 0.070}};
  Matrix3 from, to;
  LinearToXyz(kSrgb, from);
  LinearToXyz(space == ItermSpace::kP3 ? kP3 : kP22, to);
  double linear[3], xyz[3] = {0, 0, 0};
  for (int c = 0; c < 3; ++c) linear[c] = SrgbToLinear(rgb[c]);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) xyz[r] += from[r][c] * linear[c];
  }
  Solve(to, xyz, linear);
  for (int c = 0; c < 3; ++c) {
    double v = linear[c] < 0 ? 0 : linear[c] > 1 ? 1 : linear[c];
    rgb[c] = space == ItermSpace::kP3 ? LinearToSrgb(v) : pow(v, 1 / 1.8);
  }
}

ItermSpace SpaceNamed(const std::string& name) {
  return name == "P3"                         ? ItermSpace::kP3
         : name == "sRGB" || name == "Device" ? ItermSpace::kSrgb
                                              : ItermSpace::kGeneric;
}

}  // namespace

Reading ReadIterm2(const std::string& bytes, Theme* theme) {
  Values values, colors;
  std::string problem;
  if (bytes.compare(0, strlen(kBinaryPlistMagic), kBinaryPlistMagic) == 0) {
    // Nothing but a property list begins so: a damaged one is faulty, not another format.
    if (!ParseBinaryPlist(bytes, &values, &problem)) return Faulty(problem);
  } else if (!IsText(bytes)) {
    return NotThisFormat("not text, nor a binary property list");
  } else if (!ParsePlist(bytes, &values, &problem)) {
    return NotThisFormat(problem);
  }
  Names names;
  for (int slot = 0; slot < 16; ++slot) names.slots[slot] = ItermName(slot);
  names.foreground = "Foreground Color";
  names.background = "Background Color";
  names.cursor = "Cursor Color";
  std::vector<std::string> all(names.slots, names.slots + 16);
  all.insert(all.end(), {names.foreground, names.background, names.cursor});
  // Each colour found becomes "r,g,b" in decimal, or what was wrong with it.
  for (const std::string& name : all) {
    std::string decimals;
    auto named = values.find(name + "/Color Space");
    std::string space_name = named == values.end() ? "Calibrated" : named->second;
    ItermSpace space = SpaceNamed(space_name);
    if (space == ItermSpace::kGeneric && space_name != "Calibrated") {
      colors[name] = "in the colour space " + Shown(space_name) + ", which iTerm2 has not";
      continue;
    }
    double rgb[3];
    for (int c = 0; c < 3; ++c) {
      auto found = values.find(name + "/" + kItermComponents[c]);
      if (found == values.end()) {
        decimals.clear();
        break;
      }
      char* end = nullptr;
      rgb[c] = strtod(found->second.c_str(), &end);
      if (end == found->second.c_str() || *end != '\0' || !(rgb[c] >= 0 && rgb[c] <= 1)) {
        decimals = found->second + " as " + kItermComponents[c];
        break;
      }
      decimals = "read";
    }
    if (decimals == "read") {
      ToSrgb(space, rgb);
      decimals.clear();
      for (int c = 0; c < 3; ++c) {
        decimals += (c > 0 ? "," : "") + std::to_string(static_cast<int>(lround(rgb[c] * 255)));
      }
    }
    if (!decimals.empty()) colors[name] = decimals;
  }
  return FromValues(colors, names, theme);
}

std::string WriteIterm2(const Theme& theme) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<!-- " +
      std::string(kMadeBy) +
      " -->\n"
      "<plist version=\"1.0\">\n<dict>\n";
  auto color = [&](const std::string& name, Rgb8 rgb) {
    out += "\t<key>" + name + "</key>\n\t<dict>\n";
    out += "\t\t<key>Alpha Component</key>\n\t\t<real>1</real>\n";
    const uint8_t channels[3] = {rgb.red, rgb.green, rgb.blue};
    // Alphabetical, as iTerm2 writes them: Blue, Color Space, Green, Red.
    const int order[3] = {2, 1, 0};
    for (int c : order) {
      char value[32];
      snprintf(value, sizeof value, "%.8f", channels[c] / 255.0);
      out += std::string("\t\t<key>") + kItermComponents[c] + "</key>\n\t\t<real>" + value +
             "</real>\n";
      if (c == 2) out += "\t\t<key>Color Space</key>\n\t\t<string>sRGB</string>\n";
    }
    out += "\t</dict>\n";
  };
  for (int slot = 0; slot < 16; ++slot) color(ItermName(slot), theme.slots[slot]);
  if (theme.has_background) color("Background Color", theme.background);
  if (theme.has_cursor) color("Cursor Color", theme.cursor);
  if (theme.has_foreground) color("Foreground Color", theme.foreground);
  return out + "</dict>\n</plist>\n";
}

// The element after `from` in `text`: its name ("real") and where its text stands.
bool NextElement(const std::string& text, size_t from, size_t limit, std::string* name,
                 Span* value) {
  size_t open = text.find('<', from);
  size_t close = open == std::string::npos ? open : text.find('>', open);
  if (close == std::string::npos || close >= limit) return false;
  *name = text.substr(open + 1, close - open - 1);
  size_t end = text.find('<', close);
  if (end == std::string::npos || end > limit) return false;
  *value = Span{close + 1, end - close - 1};
  return true;
}

bool ItermComponentPlaces(const std::string& text, const std::string& name, Span spans[3],
                          std::string* space) {
  size_t key = text.find("<key>" + name + "</key>");
  if (key == std::string::npos) return false;
  size_t open = text.find("<dict>", key);
  size_t close = open == std::string::npos ? open : text.find("</dict>", open);
  if (close == std::string::npos) return false;
  std::string element;
  Span value;
  *space = "Calibrated";
  size_t named = text.find("<key>Color Space</key>", open);
  if (named < close && NextElement(text, named + 22, close, &element, &value) &&
      element == "string") {
    *space = text.substr(value.offset, value.length);
  }
  for (int c = 0; c < 3; ++c) {
    const std::string component = std::string("<key>") + kItermComponents[c] + "</key>";
    size_t at = text.find(component, open);
    if (at >= close || !NextElement(text, at + component.size(), close, &element, &spans[c]) ||
        (element != "real" && element != "integer")) {
      return false;
    }
  }
  return true;
}

bool ItermComponentsOf(Rgb8 color, const std::string& space_name, const std::string old[3],
                       std::string out[3]) {
  ItermSpace space = SpaceNamed(space_name);
  const uint8_t channels[3] = {color.red, color.green, color.blue};
  double rgb[3];
  for (int c = 0; c < 3; ++c) rgb[c] = channels[c] / 255.0;
  FromSrgb(space, rgb);
  // As many decimals as the old values have, or more where that many do not hold the colour.
  int decimals = 1;
  for (int c = 0; c < 3; ++c) {
    size_t point = old[c].find('.');
    int own = point == std::string::npos ? 0 : static_cast<int>(old[c].size() - point - 1);
    if (own > decimals) decimals = own;
  }
  for (; decimals <= 17; ++decimals) {
    double back[3];
    for (int c = 0; c < 3; ++c) {
      char text[32];
      snprintf(text, sizeof text, "%.*f", decimals, rgb[c]);
      out[c] = text;
      back[c] = strtod(text, nullptr);
    }
    ToSrgb(space, back);
    bool same = true;
    for (int c = 0; c < 3; ++c) same &= lround(back[c] * 255) == channels[c];
    if (same) return true;
  }
  return false;
}

}  // namespace themes
