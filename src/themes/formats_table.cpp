// The table of formats, and what palload does with a theme whatever its format: each read,
// written or recognised by the readers and writers of the format files.
#include <string.h>

#include "platform/terminal/codec/sequences.h"
#include "themes/format_parts.h"

namespace themes {

// One row a format: the name FindFormat matches, its enum value, a description and an example
// command. The palette file must stay in row 0, since InfoOf falls back to that row and ReadAny
// lists the other names from row 1. A new format needs a row here, a place in kTryOrder and a case
// in both Read and Write.
const FormatInfo kFormats[] = {
    {"pal", Format::kPal, "paledit's palette file, 48 bytes, 6 bits a channel (rounded)",
     "palload --export pal kitty.conf > MINE.PAL"},
    {"setvtrgb", Format::kSetvtrgb, "the Linux console's colour file, for setvtrgb",
     "palload --export setvtrgb MINE.PAL > vtrgb && setvtrgb vtrgb"},
    {"linux-cmdline", Format::kLinuxCmdline,
     "kernel arguments vt.default_red= ..: the Linux console's colours from boot",
     "palload --export linux-cmdline MINE.PAL   # for GRUB_CMDLINE_LINUX in /etc/default/grub"},
    {"xresources", Format::kXresources,
     "X resources *color0 .. *color15, text and background for XTerm and URxvt",
     "palload --export xresources MINE.PAL >> ~/.Xresources && xrdb -merge ~/.Xresources"},
    {"kitty", Format::kKitty, "color0 .. color15 lines for kitty.conf",
     "mkdir -p ~/.config/kitty && palload --export kitty MINE.PAL > ~/.config/kitty/mine.conf"},
    {"alacritty", Format::kAlacritty, "[colors.normal] and [colors.bright] for alacritty.toml",
     "mkdir -p ~/.config/alacritty && palload --export alacritty MINE.PAL > "
     "~/.config/alacritty/mine.toml"},
    {"alacritty-yaml", Format::kAlacrittyYaml, "colors: for alacritty.yml (alacritty up to 0.12)",
     "mkdir -p ~/.config/alacritty && palload --export alacritty-yaml MINE.PAL > "
     "~/.config/alacritty/mine.yml"},
    {"windows-terminal", Format::kWindowsTerminal,
     "a colour scheme for the \"schemes\" of Windows Terminal",
     "palload --export windows-terminal MINE.PAL > mine.json"},
    {"sh", Format::kSh, "a shell script that sets the colours again in its terminal",
     "palload --export sh MINE.PAL > mine.sh && sh mine.sh"},
    {"ghostty", Format::kGhostty, "palette = lines for ghostty's config or a theme",
     "mkdir -p ~/.config/ghostty/themes && palload --export ghostty MINE.PAL > "
     "~/.config/ghostty/themes/mine"},
    {"wezterm", Format::kWezterm, "a WezTerm colour scheme (TOML)",
     "mkdir -p ~/.config/wezterm/colors && palload --export wezterm MINE.PAL > "
     "~/.config/wezterm/colors/mine.toml"},
    {"foot", Format::kFoot, "[colors] and [cursor] for foot.ini",
     "mkdir -p ~/.config/foot && palload --export foot MINE.PAL > ~/.config/foot/mine.ini"},
    {"iterm2", Format::kIterm2, "an iTerm2 .itermcolors property list",
     "palload --export iterm2 MINE.PAL > mine.itermcolors"},
    {"konsole", Format::kKonsole, "a Konsole .colorscheme",
     "mkdir -p ~/.local/share/konsole && palload --export konsole MINE.PAL > "
     "~/.local/share/konsole/mine.colorscheme"},
    {"xfce4-terminal", Format::kXfce4Terminal, "an xfce4-terminal colour scheme (ColorPalette=)",
     "mkdir -p ~/.local/share/xfce4/terminal/colorschemes && palload --export xfce4-terminal "
     "MINE.PAL > ~/.local/share/xfce4/terminal/colorschemes/mine.theme"},
    {"gnome-terminal", Format::kGnomeTerminal,
     "a script of dconf commands that adds a gnome-terminal profile",
     "palload --export gnome-terminal MINE.PAL > profile.sh && sh profile.sh"},
    {"tilix", Format::kTilix, "a Tilix colour scheme (JSON)",
     "mkdir -p ~/.config/tilix/schemes && palload --export tilix MINE.PAL > "
     "~/.config/tilix/schemes/mine.json"},
    {"vscode", Format::kVscode, "workbench.colorCustomizations for VS Code's settings.json",
     "palload --export vscode MINE.PAL > vscode-colors.json"},
    {"base16", Format::kBase16, "a base16 scheme (YAML, base00 .. base0F)",
     "palload --export pal base16-mine.yaml > MINE.PAL"},
    {"base24", Format::kBase24, "a base24 scheme (YAML, base00 .. base17)",
     "palload --export base24 kitty.conf > base24-mine.yaml"},
    {"gogh", Format::kGogh, "a Gogh theme (YAML, color_01 .. color_16)",
     "palload --export gogh MINE.PAL > mine.yml"},
};
// Counted from the table itself, so a new row needs no change here.
const int kFormatCount = sizeof kFormats / sizeof kFormats[0];

namespace {

// Tried in this order for a file of no named format: each text format before the palette
// file, and those whose names could appear in another's file after it (gnome-terminal's
// "palette" list is also Tilix's key).
const Format kTryOrder[] = {
    Format::kSetvtrgb,
    Format::kLinuxCmdline,
    Format::kXresources,
    Format::kKitty,
    Format::kAlacritty,
    Format::kAlacrittyYaml,
    Format::kWindowsTerminal,
    Format::kSh,
    Format::kGhostty,
    Format::kWezterm,
    Format::kFoot,
    Format::kIterm2,
    Format::kKonsole,
    Format::kXfce4Terminal,
    Format::kTilix,
    Format::kVscode,
    Format::kGogh,
    Format::kBase24,
    Format::kBase16,
    Format::kGnomeTerminal,
    Format::kPal,
};

}  // namespace

// Words for a message, with the table's name put in: kKitty gives "a kitty theme". The palette
// file has wording of its own.
std::string Described(Format format) {
  return format == Format::kPal ? std::string("a palette file")
                                : std::string("a ") + InfoOf(format).name + " theme";
}

// Matches the whole name, case included: "kitty" is found, "Kitty" is not. The pointer is into the
// static table, so the caller doesn't free it; an unknown name gives null.
const FormatInfo* FindFormat(const char* name) {
  for (const FormatInfo& info : kFormats) {
    if (strcmp(info.name, name) == 0) return &info;
  }
  return nullptr;
}

const FormatInfo& InfoOf(Format format) {
  for (const FormatInfo& info : kFormats) {
    if (info.format == format) return info;
  }
  // A format without a row gets the palette file's, so the reference is valid for whatever value
  // comes in.
  return kFormats[0];
}

// A theme's name from its file's: "themes/my.dark.toml" gives "my.dark", as only the last
// extension goes. WriteGnomeTerminal pastes the name between quotes in a shell script, and the INI
// writers put it on one line, so quotes, $, backquotes and line breaks must not come through.
std::string NameFromPath(const char* path) {
  const char* base = strrchr(path, '/');
  base = base != nullptr ? base + 1 : path;
  const char* dot = strrchr(base, '.');
  // A dot that begins the name starts no extension: ".mine" stays whole, where cutting at it would
  // leave nothing.
  size_t length = dot != nullptr && dot != base ? static_cast<size_t>(dot - base) : strlen(base);
  std::string name;
  for (size_t i = 0; i < length; ++i) {
    char c = base[i];
    // Explicit ranges, so the locale has no say. Bytes above ASCII are outside them, and each
    // becomes its own underscore: a two-byte UTF-8 letter gives "__".
    bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                strchr(" ._-+()", c) != nullptr;
    name += kept ? c : '_';
  }
  // Empty when the path is empty or ends in a slash, or when nothing stands before the extension.
  return name.empty() ? "palette" : name;
}

void TakeStandIns(Theme* theme) {
  theme->foreground = theme->cursor = theme->slots[7];
  theme->background = theme->slots[0];
  theme->has_foreground = theme->has_background = theme->has_cursor = false;
}

bool WritesStandIns(Format format) {
  return format == Format::kWindowsTerminal || format == Format::kKonsole ||
         format == Format::kBase24 || format == Format::kGogh;
}

std::string DefaultColorSequences(const Theme& theme) {
  std::string out;
  if (theme.has_foreground) {
    term::AppendDefaultColor(term::DefaultColor::kForeground, theme.foreground, &out);
  }
  if (theme.has_background) {
    term::AppendDefaultColor(term::DefaultColor::kBackground, theme.background, &out);
  }
  if (theme.has_cursor) term::AppendDefaultColor(term::DefaultColor::kCursor, theme.cursor, &out);
  return out;
}

// Cuts a run of sequences before each ESC, keeping every byte, so the pieces joined give the input
// again. It needs sequences with ESC only as their first byte: one ended by ESC and a backslash
// would come out as two pieces.
std::vector<std::string> EachSequence(const std::string& sequences) {
  std::vector<std::string> each;
  for (size_t at = 0; at < sequences.size();) {
    // From at + 1, or the search would find the ESC this piece starts with and never move on.
    size_t next = sequences.find('\x1b', at + 1);
    // For the last piece next is npos, and next - at is then still past the end; substr stops at
    // the end of the string.
    each.push_back(sequences.substr(at, next - at));
    at = next == std::string::npos ? sequences.size() : next;
  }
  return each;
}

// All sixteen are written, in slot order, since slots have no flags as the other colours do. The
// console flag picks the Linux console's own sequence over OSC 4.
std::string SlotSequences(const Theme& theme, bool console) {
  std::string out;
  for (int slot = 0; slot < 16; ++slot) {
    if (console) {
      term::AppendConsoleColor(slot, theme.slots[slot], &out);
    } else {
      term::AppendOsc4Color(slot, theme.slots[slot], &out);
    }
  }
  return out;
}

Reading Read(Format format, const std::string& bytes, Theme* theme, const Source& source) {
  // Before the size and text checks, so a palette file of any size or content gets its verdict
  // from ReadPal, whose problem ReadAny quotes.
  if (format == Format::kPal) return ReadPal(bytes, theme);
  if (bytes.size() > kMaxThemeBytes) return NotThisFormat("larger than a theme can be");
  // Ahead of the text check, so ReadIterm2 also gets bytes that IsText would turn away.
  if (format == Format::kIterm2) return ReadIterm2(bytes, theme);
  if (!IsText(bytes)) return NotThisFormat("not text");
  // The kPal and kIterm2 cases are not reached, both having returned above. Without a default, a
  // compiler that warns of unhandled enum values can point out a format missing here.
  switch (format) {
    case Format::kPal:
      break;
    case Format::kSetvtrgb:
      return ReadSetvtrgb(bytes, theme);
    case Format::kLinuxCmdline:
      return ReadLinuxCmdline(bytes, theme);
    case Format::kXresources:
      return ReadXresources(bytes, source, theme);
    case Format::kKitty:
      return ReadKitty(bytes, source, theme);
    case Format::kAlacritty:
      return ReadAlacritty(ParseToml, bytes, source, theme);
    case Format::kAlacrittyYaml:
      return ReadAlacritty(ParseYaml, bytes, source, theme);
    case Format::kWindowsTerminal:
      return ReadWindowsTerminal(bytes, source.scheme, theme);
    case Format::kSh:
      return ReadSh(bytes, theme);
    case Format::kGhostty:
      return ReadGhostty(bytes, theme);
    case Format::kWezterm:
      return ReadWezterm(bytes, theme);
    case Format::kFoot:
      return ReadFoot(bytes, theme);
    case Format::kIterm2:
      return ReadIterm2(bytes, theme);
    case Format::kKonsole:
      return ReadKonsole(bytes, theme);
    case Format::kXfce4Terminal:
      return ReadXfce4Terminal(bytes, theme);
    case Format::kGnomeTerminal:
      return ReadGnomeTerminal(bytes, theme);
    case Format::kTilix:
      return ReadTilix(bytes, theme);
    case Format::kVscode:
      return ReadVscode(bytes, theme);
    case Format::kBase16:
      // The base numbers are hexadecimal: base00 .. base0F are 16 colours, base00 .. base17 are
      // 24.
      return ReadScheme(bytes, 16, kBase16OfSlot, theme);
    case Format::kBase24:
      return ReadScheme(bytes, 24, kBase24OfSlot, theme);
    case Format::kGogh:
      return ReadGogh(bytes, theme);
  }
  return NotThisFormat("an unknown format");
}

// The first reader to answer kRead or kFaulty ends the search, so the order of kTryOrder decides
// between formats. Every reader tried gets the same theme, which counts only when the result's
// first field is true.
Recognition ReadAny(const std::string& bytes, Theme* theme, const Source& source) {
  // Replaced before it is used: kTryOrder ends with kPal, so a loop that runs to its end has set
  // it.
  Reading as_pal{Verdict::kNotThisFormat, std::string()};
  for (Format format : kTryOrder) {
    Reading reading = Read(format, bytes, theme, source);
    if (reading.verdict == Verdict::kRead) return Recognition{true, format, std::string()};
    // The file is of this format but has a mistake, so its problem is reported instead of trying
    // formats that would only say it isn't theirs.
    if (reading.verdict == Verdict::kFaulty) {
      return Recognition{false, format, "not " + Described(format) + ": " + reading.problem};
    }
    if (format == Format::kPal) as_pal = reading;
  }
  std::string problem = "not a palette file: " + as_pal.problem + "; nor a theme of ";
  // From 1, as row 0 is the palette file, already named with its own problem.
  for (int i = 1; i < kFormatCount; ++i) {
    problem += std::string(i > 1 ? ", " : "") + kFormats[i].name;
  }
  // Read refused every other format by size alone, so the message says why none of them matched.
  if (bytes.size() > kMaxThemeBytes) problem += ", which are never this large";
  // No format was recognised; kPal only fills the field.
  return Recognition{false, Format::kPal, problem};
}

// Only formats that hold a name use it, and WriteKonsole, WriteXfce4Terminal and
// WriteGnomeTerminal paste it in as it is, so it should have been through NameFromPath or hold
// only the characters that keeps.
std::string Write(Format format, const Theme& theme, const std::string& name) {
  switch (format) {
    case Format::kPal:
      return WritePal(theme);
    case Format::kSetvtrgb:
      return WriteSetvtrgb(theme);
    case Format::kLinuxCmdline:
      return WriteLinuxCmdline(theme);
    case Format::kXresources:
      return WriteXresources(theme);
    case Format::kKitty:
      return WriteKitty(theme);
    case Format::kAlacritty:
      return Alacritty(theme, false);
    case Format::kAlacrittyYaml:
      return Alacritty(theme, true);
    case Format::kWindowsTerminal:
      return WriteWindowsTerminal(theme, name);
    case Format::kSh:
      return WriteSh(theme);
    case Format::kGhostty:
      return WriteGhostty(theme);
    case Format::kWezterm:
      return WriteWezterm(theme, name);
    case Format::kFoot:
      return WriteFoot(theme);
    case Format::kIterm2:
      return WriteIterm2(theme);
    case Format::kKonsole:
      return WriteKonsole(theme, name);
    case Format::kXfce4Terminal:
      return WriteXfce4Terminal(theme, name);
    case Format::kGnomeTerminal:
      return WriteGnomeTerminal(theme, name);
    case Format::kTilix:
      return WriteTilix(theme, name);
    case Format::kVscode:
      return WriteVscode(theme);
    case Format::kBase16:
      return WriteBase16(theme, name);
    case Format::kBase24:
      return WriteBase24(theme, name);
    case Format::kGogh:
      return WriteGogh(theme, name);
  }
  // Reached only by a value outside the cases above; empty output then means that nothing was
  // written.
  return std::string();
}

}  // namespace themes
