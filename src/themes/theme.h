// A terminal's colour theme and the files other programs keep it in: one reader and one
// writer for each format, the palette file of paledit among them. Colours are eight bits a
// channel, in the ANSI order that every format but the palette file uses: slot 1 is red and
// slot 4 blue, where VGA colour 1 is blue and 4 red.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/model/colors.h"

namespace themes {

using platform::Rgb8;

struct Theme {
  Rgb8 slots[16];  // ANSI 0 black .. 7 white, 8..15 their bright forms
  // The default text, background and cursor colours, each with whether the theme has it. One
  // the theme lacks is a stand-in: slot 7 for the text, slot 0 for the background (the
  // ordinary text of a text screen) and the text's for the cursor, or the terminal's own
  // where palload asked it. A format that can go without one leaves a stand-in out, so that
  // its program keeps its own; one that cannot (WritesStandIns) writes it.
  Rgb8 foreground, background, cursor;
  bool has_foreground = false, has_background = false, has_cursor = false;
};

enum class Format {
  kPal,
  kSetvtrgb,
  kLinuxCmdline,
  kXresources,
  kKitty,
  kAlacritty,
  kAlacrittyYaml,
  kWindowsTerminal,
  kSh,
  kGhostty,
  kWezterm,
  kFoot,
  kIterm2,
  kKonsole,
  kXfce4Terminal,
  kGnomeTerminal,
  kTilix,
  kVscode,
  kBase16,
  kBase24,
  kGogh,
};

struct FormatInfo {
  const char* name;  // as the command line gives it
  Format format;
  const char* what;     // one line for --help
  const char* example;  // a command line that uses it, for --help
};
extern const FormatInfo kFormats[];
extern const int kFormatCount;

// The format called `name`, or nullptr.
const FormatInfo* FindFormat(const char* name);
const FormatInfo& InfoOf(Format format);
// "a palette file", "a kitty theme": what a file of the format is called in a message.
std::string Described(Format format);

// No theme is larger; a longer file is refused without being read whole.
constexpr size_t kMaxThemeBytes = 1 << 20;

enum class Verdict {
  kRead,
  kNotThisFormat,  // nothing in it is this format's
  kFaulty,         // this format's, but a colour is missing or malformed
};
struct Reading {
  Verdict verdict;
  std::string problem;  // why it was not read: "no color5", "line 3: a string is not closed"
};

// The bytes of the file at `path`, for the includes a theme names; false, with why in
// `problem` ("No such file or directory"), where it cannot be read.
using FileReader =
    std::function<bool(const std::string& path, std::string* bytes, std::string* problem)>;

// Where a theme's bytes came from, and how to read the files it includes (X resources'
// #include "FILE", kitty's include FILE, alacritty's import): each found from the folder of
// the file that names it, as those programs do, no deeper than kMaxIncludeDepth, a loop
// refused. Without a reader, includes are not followed.
struct Source {
  std::string path;  // the theme's own file
  FileReader read_file;
  // The scheme to take, by its name, of a file that holds several: Windows Terminal's
  // settings.json and its "schemes" list. Empty: the file's only one.
  std::string scheme;
};
constexpr int kMaxIncludeDepth = 8;

// `bytes` read as `format`: the theme, or why not.
Reading Read(Format format, const std::string& bytes, Theme* theme,
             const Source& source = Source());

struct Recognition {
  bool read;
  Format format;        // what it was read as; when not read, the format it seemed to be
  std::string problem;  // when not read: the whole reason, to follow "FILE is "
};
// `bytes` read as whatever format they are in. A text format is tried before the palette
// file, which any 48 bytes in range would be.
Recognition ReadAny(const std::string& bytes, Theme* theme, const Source& source = Source());

// The foreground, background and cursor of a theme that names none of them, as stand-ins:
// slots 7 and 0, and the text's for the cursor.
void TakeStandIns(Theme* theme);

// Whether `format` always holds a foreground, a background and a cursor colour, and so
// writes the stand-ins of a theme that lacks them.
bool WritesStandIns(Format format);

// A colour in any of the forms that themes and terminals write it: #rrggbb, rgb:rr/gg/bb...
bool ParseColor(const std::string& written, Rgb8* color);

// `theme` in `format`. `name` names the theme where the format has a name: one that
// NameFromPath made, which every format holds as it is.
std::string Write(Format format, const Theme& theme, const std::string& name);

struct Into {
  bool written;
  std::string bytes;    // the file's new bytes
  std::string problem;  // when not written: the whole reason, to follow "FILE "
};
// `theme`'s colours put into `bytes`, an existing file of any format, in place of the values
// it holds: every other byte stays as it was, and a new value is written in the notation of
// the one it replaces. A colour the theme has as the file has it keeps the file's own text;
// with `six_bits` (a palette file's theme) that is a colour whose 6-bit rounding is the
// file's. Refused where the file is not of `format`, lacks a colour that the theme has and
// the format holds, or keeps one value for two colours that the theme gives apart.
Into WriteInto(Format format, const std::string& bytes, const Theme& theme, bool six_bits,
               const Source& source = Source());

// The name of a theme taken from a file's path: its base name without the extension, each
// byte outside letters, digits, blank and ._-+() as an underscore.
std::string NameFromPath(const char* path);

// The sequences that set the 16 slots of a terminal to the theme's colours: OSC 4, or the
// Linux console's own escape when `console`.
std::string SlotSequences(const Theme& theme, bool console);
// Those that set the foreground, background and cursor colours the theme has: OSC 10, 11
// and 12, which the Linux console has not.
std::string DefaultColorSequences(const Theme& theme);
// Sequences that each begin with ESC, one by one.
std::vector<std::string> EachSequence(const std::string& sequences);

}  // namespace themes
