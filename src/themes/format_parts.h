// The pieces that the format files share, and each format's reader and writer, for the table
// of formats (formats_table.cpp) and the writing into a theme (writing_into.cpp) to call.
// Nothing outside src/themes includes this: theme.h is the module's face.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "themes/syntax.h"
#include "themes/theme.h"

namespace themes {

// The first line of every theme palload writes, as a comment.
extern const char kMadeBy[];
// ANSI slots 0..7; 8..15 are their bright forms.
extern const char* const kAnsiNames[8];

// Colours -----------------------------------------------------------------------------------

// The value of a hexadecimal digit, or -1.
int HexDigit(char c);
// One to three decimal digits, 0..255.
bool Decimal(const std::string& text, uint8_t* value);
std::vector<std::string> Split(const std::string& text, char separator);
std::string Hex(Rgb8 color, const char* prefix = "#");
std::string Decimals(Rgb8 color, const char* between);
// `part` of `parts` of the way from `from` to `to`.
Rgb8 Blend(Rgb8 from, Rgb8 to, int part, int parts);
bool IsText(const std::string& bytes);
// A light theme's background: brighter than middle grey, by the sum of its channels.
bool IsLight(Rgb8 background);

// Reading by name ---------------------------------------------------------------------------

// Where a format keeps each colour; an empty name for one it does not hold.
struct Names {
  std::string slots[16];
  std::string foreground, background, cursor;
};

Reading Faulty(const std::string& problem);
Reading NotThisFormat(const std::string& problem);
Reading Read();
// A name as a message quotes it: "color5".
std::string Shown(const std::string& name);

// The theme whose colours `values` holds under `names`.
Reading FromValues(const Values& values, const Names& names, Theme* theme);
// A syntax's table read by name; a file outside the syntax is not this format.
Reading FromSyntax(bool (*parse)(const std::string&, Values*, std::string*),
                   const std::string& text, const Names& names, Theme* theme);
// Names of the form prefix + slot number + suffix.
Names Numbered(const std::string& prefix, const std::string& suffix = "");
// `normal` + each of `words` for slots 0..7, `bright` + each for 8..15.
Names Halves(const std::string& normal, const std::string& bright, const char* const words[8]);

// The line formats: one "key value" a line, `separator` between them (blanks when 0); with
// where each value stands in `text` when `spans` is given.
Values KeyValueLines(const std::string& text, char separator, const char* comments,
                     Spans* spans = nullptr);

// Includes ----------------------------------------------------------------------------------

// `path` with its "." and "dir/.." parts taken out, so that one file has one name in a loop.
std::string Normal(const std::string& path);

// The files open while a theme's includes are followed, the theme's own first: each names the
// next, found from its folder, as the C preprocessor, kitty and alacritty find them.
class IncludeChain {
 public:
  explicit IncludeChain(const Source& source) : source_(source), paths_{source.path} {}

  bool Follows() const { return static_cast<bool>(source_.read_file); }
  const std::string& Current() const { return paths_.back(); }

  // The bytes of the file that the innermost open one names `name`, which is then the
  // innermost; false with `problem` set.
  bool Enter(const std::string& name, std::string* bytes, std::string* problem);
  void Leave() { paths_.pop_back(); }

 private:
  const Source& source_;
  std::vector<std::string> paths_;
  size_t read_ = 0;
};

// The text of a theme of lines with its includes in place, or faulty where one cannot be:
// each line that `included` finds a file name in is replaced by that file's text.
Reading WithIncludes(const std::string& text, std::string (*included)(const std::string& line),
                     const Source& source, std::string* out);

// The formats, by family ----------------------------------------------------------------------

// console_formats.cpp
Reading ReadPal(const std::string& bytes, Theme* theme);
std::string WritePal(const Theme& theme);
Reading ReadSetvtrgb(const std::string& text, Theme* theme);
std::string WriteSetvtrgb(const Theme& theme);
Reading ReadLinuxCmdline(const std::string& text, Theme* theme);
std::string WriteLinuxCmdline(const Theme& theme);
// The bytes of a sequence as printf's format has them: the control characters as octal escapes.
std::string PrintfEscaped(const std::string& sequence);
Reading ReadSh(const std::string& text, Theme* theme);
std::string WriteSh(const Theme& theme);

// line_formats.cpp
Reading ReadXresources(const std::string& bytes, const Source& source, Theme* theme);
std::string WriteXresources(const Theme& theme);
Names KittyNames();
Reading ReadKitty(const std::string& bytes, const Source& source, Theme* theme);
std::string WriteKitty(const Theme& theme);
Reading ReadGhostty(const std::string& text, Theme* theme);
std::string WriteGhostty(const Theme& theme);

// toml_yaml_formats.cpp
using Parser = bool (*)(const std::string&, Values*, std::string*);
Names AlacrittyNames();
Reading ReadAlacritty(Parser parse, const std::string& text, const Source& source, Theme* theme);
// The same tables as TOML or YAML.
std::string Alacritty(const Theme& theme, bool yaml);
Names WeztermNames();
Reading ReadWezterm(const std::string& text, Theme* theme);
std::string WriteWezterm(const Theme& theme, const std::string& name);
// base16's sixteen colours are not the terminal's: its own templates show base00 as slot 0,
// base08 red, base0B green, base0A yellow, base0D blue, base0E magenta, base0C cyan, base05
// white, base03 bright black and base07 bright white; bright red .. bright cyan repeat the
// plain ones. The foreground and cursor are base05, the background base00.
constexpr int kBase16OfSlot[16] = {0x0, 0x8, 0xB, 0xA, 0xD, 0xE, 0xC, 0x5,
                                   0x3, 0x8, 0xB, 0xA, 0xD, 0xE, 0xC, 0x7};
// base24 adds eight bases, and its own styling places the terminal's colours differently:
// base01 black, base12 red, base14 green, base13 yellow, base16 blue, base17 magenta, base15
// cyan, base06 white, base02 bright black; bright red .. bright cyan are base16's plain ones
// (base08, base0B, base0A, base0D, base0E, base0C) and base07 bright white. The background is
// base00, the foreground and cursor base05.
constexpr int kBase24OfSlot[16] = {0x01, 0x12, 0x14, 0x13, 0x16, 0x17, 0x15, 0x06,
                                   0x02, 0x08, 0x0B, 0x0A, 0x0D, 0x0E, 0x0C, 0x07};
// "base0A": a base's key.
std::string Base16Name(int base);
// A scheme of `count` bases, each slot on the base `base_of_slot` names.
Reading ReadScheme(const std::string& text, int count, const int base_of_slot[16], Theme* theme);
std::string WriteBase16(const Theme& theme, const std::string& name);
std::string WriteBase24(const Theme& theme, const std::string& name);
Names GoghNames();
Reading ReadGogh(const std::string& text, Theme* theme);
std::string WriteGogh(const Theme& theme, const std::string& name);

// json_formats.cpp
Names WindowsNames();
// A scheme alone, or a whole settings.json: the scheme `wanted` names, or the only one.
Reading ReadWindowsTerminal(const std::string& text, const std::string& wanted, Theme* theme);
std::string WriteWindowsTerminal(const Theme& theme, const std::string& name);
Names TilixNames();
Reading ReadTilix(const std::string& text, Theme* theme);
std::string WriteTilix(const Theme& theme, const std::string& name);
// The object of a VS Code settings.json that holds the colours.
extern const char kVscodeSection[];
Names VscodeNames();
Reading ReadVscode(const std::string& text, Theme* theme);
std::string WriteVscode(const Theme& theme);

// ini_formats.cpp
Reading ReadFoot(const std::string& text, Theme* theme);
std::string WriteFoot(const Theme& theme);
Names KonsoleNames();
Reading ReadKonsole(const std::string& text, Theme* theme);
std::string WriteKonsole(const Theme& theme, const std::string& name);
Reading ReadXfce4Terminal(const std::string& text, Theme* theme);
std::string WriteXfce4Terminal(const Theme& theme, const std::string& name);
Reading ReadGnomeTerminal(const std::string& text, Theme* theme);
std::string WriteGnomeTerminal(const Theme& theme, const std::string& name);

// iterm2_format.cpp
Reading ReadIterm2(const std::string& bytes, Theme* theme);
std::string WriteIterm2(const Theme& theme);
// "Ansi 4 Color": a slot's key.
std::string ItermName(int slot);
// Where the Red, Green and Blue Component of the colour `name` stand in an XML property list,
// and the colour space it names (Calibrated where it names none); false where it lacks one.
bool ItermComponentPlaces(const std::string& text, const std::string& name, Span spans[3],
                          std::string* space);
// `color`'s components in the colour space `space`, with as many decimals as `old` has (more
// where that many do not give the colour back); false where none do.
bool ItermComponentsOf(Rgb8 color, const std::string& space, const std::string old[3],
                       std::string out[3]);

}  // namespace themes
