// palload: a palette file (.PAL) applied to the terminal it runs in, as paledit leaves the
// terminal after loading that file and quitting, or written out as another program's theme.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/palette_format.h"
#include "palload/themes.h"
#include "platform/files.h"
#include "platform/terminal/ansi_colors.h"
#include "platform/terminal/terminal_palette.h"
#include "platform/terminal/tty.h"

namespace {

constexpr int kFailed = 1;  // the file or the terminal would not do
constexpr int kUsage = 2;   // the command line itself is wrong

void PrintHelp() {
  printf(
      "Usage: palload FILE.PAL\n"
      "       palload --export FORMAT FILE.PAL\n"
      "       palload --help\n"
      "\n"
      "Sets the 16 colours of the terminal palload runs in to those of the palette file\n"
      "FILE.PAL (48 bytes, as paledit saves it), as paledit leaves them after loading\n"
      "the file and quitting. With --export, writes them to standard output as a theme\n"
      "for another program instead.\n"
      "\n"
      "Formats:\n");
  for (int i = 0; i < palload::kThemeFormatCount; ++i) {
    printf("  %-17s %s\n", palload::kThemeFormats[i].name, palload::kThemeFormats[i].what);
  }
  printf(
      "\n"
      "Examples:\n"
      "  palload MINE.PAL\n"
      "  palload --export xresources MINE.PAL >> ~/.Xresources\n"
      "  palload --export kitty MINE.PAL > ~/.config/kitty/mine.conf\n"
      "  palload --export sh MINE.PAL > mine.sh && sh mine.sh\n"
      "\n"
      "Exit status: 0 when done; 1 when the file is not a palette file or the terminal\n"
      "cannot change its palette; 2 on a wrong command line.\n");
}

void PrintUsage() {
  fputs("Usage: palload FILE.PAL | palload --export FORMAT FILE.PAL | palload --help\n", stderr);
}

// Why the platform's open refused `path`, which takes regular files only.
const char* OpenFailure(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) return strerror(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  return access(path, R_OK) != 0 ? strerror(errno) : "cannot be opened";
}

// The file's colours, VGA colour i in colors[i], by the editor's own rules for a palette
// file: shorter than 48 bytes or a colour outside 0..63 is refused, a longer file is read
// as its first 48 bytes.
bool ReadPalette(const char* path, platform::Rgb6 colors[16]) {
  platform::FileHandle file = platform::OpenFile(path, platform::kOpenRead);
  if (file == platform::kNoFile) {
    fprintf(stderr, "palload: cannot open %s: %s\n", path, OpenFailure(path));
    return false;
  }
  uint8_t bytes[kPaletteFileBytes];
  int32_t count = platform::ReadFile(file, bytes, kPaletteFileBytes);
  int read_error = errno;
  platform::CloseFile(file);
  if (count < 0) {
    fprintf(stderr, "palload: cannot read %s: %s\n", path, strerror(read_error));
    return false;
  }
  Pal_table table = {};
  switch (DecodePaletteFile(bytes, count, table)) {
    case PaletteFileVerdict::kDecoded:
      break;
    case PaletteFileVerdict::kTooShort:
      fprintf(stderr, "palload: %s is not a palette file: %d bytes long, a palette file has %d\n",
              path, count, kPaletteFileBytes);
      return false;
    case PaletteFileVerdict::kOutOfRange:
      fprintf(stderr, "palload: %s is not a palette file: it holds a colour outside 0..63\n", path);
      return false;
  }
  for (int i = 0; i < 16; ++i) {
    colors[i] = platform::Rgb6{static_cast<uint8_t>(table[i].r), static_cast<uint8_t>(table[i].g),
                               static_cast<uint8_t>(table[i].b)};
  }
  return true;
}

// Slots 0..15 in turn, in the form `append` writes; slot s shows VGA colour s with bits 0 and
// 2 exchanged.
std::string AllSlots(void (*append)(int, platform::Rgb6, std::string*),
                     const platform::Rgb6 colors[16]) {
  std::string out;
  for (int slot = 0; slot < 16; ++slot) append(slot, colors[term::AnsiSlot(slot)], &out);
  return out;
}

// All 16 slots are set, whatever they showed before: the file decides every colour.
int Apply(const platform::Rgb6 colors[16]) {
  // The controlling terminal rather than standard output, so that a redirection does not
  // send the sequences into a file.
  int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) {
    fputs("palload: no terminal to set the palette of; --export FORMAT writes it as a theme\n",
          stderr);
    return kFailed;
  }
  std::string out;
  switch (term::FindPaletteAccess(terminal)) {
    case term::PaletteAccess::kConsoleDevice: {
      uint8_t map[term::kConsoleMapBytes];
      term::MakeConsoleMap(colors, map);
      if (term::WriteConsoleMap(terminal, map)) break;
      // A console that refuses the ioctl still takes its escape.
      out = AllSlots(term::AppendConsoleColor, colors);
      break;
    }
    case term::PaletteAccess::kConsoleEscape:
      out = AllSlots(term::AppendConsoleColor, colors);
      break;
    case term::PaletteAccess::kUnchangeable:
      fprintf(stderr,
              "palload: %s does not show palette changes; the colours are left as they are\n",
              term::PaletteChangesIgnoredBy());
      close(terminal);
      return kFailed;
    case term::PaletteAccess::kOsc4: {
      // A dumb terminal would print the sequences; it has no palette.
      if (term::EnvironmentSays("TERM", "dumb")) {
        fputs("palload: TERM is dumb: this terminal has no palette to set\n", stderr);
        close(terminal);
        return kFailed;
      }
      // Sent only where a change was seen to take: tmux keeps a palette for each pane, GNU
      // screen hands them on to the terminal around it.
      term::PaletteProof proof = term::ProvePaletteBriefly(terminal);
      if (!proof.shows_changes) {
        fputs(proof.AnsweredAny()
                  ? "palload: this terminal does not show palette changes (a colour set was read "
                    "back unchanged); the colours are left as they are\n"
                  : "palload: this terminal answers no palette query, so it cannot be seen to "
                    "take the colours; they are left as they are\n",
              stderr);
        close(terminal);
        return kFailed;
      }
      for (int slot = 0; slot < 16; ++slot) {
        std::string set;
        term::AppendOsc4Color(slot, colors[term::AnsiSlot(slot)], &set);
        term::AppendPassedThrough(proof.route, set, &out);
      }
      break;
    }
  }
  bool written = term::WriteAll(terminal, out.data(), out.size());
  int write_error = errno;
  close(terminal);
  if (!written) {
    fprintf(stderr, "palload: cannot write to the terminal: %s\n", strerror(write_error));
    return kFailed;
  }
  return 0;
}

int Export(palload::ThemeFormat format, const platform::Rgb6 colors[16], const char* path) {
  std::string theme = palload::MakeTheme(format, colors, path);
  if (fwrite(theme.data(), 1, theme.size(), stdout) != theme.size() || fflush(stdout) != 0) {
    fprintf(stderr, "palload: cannot write the theme: %s\n", strerror(errno));
    return kFailed;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    PrintHelp();
    return fflush(stdout) == 0 ? 0 : kFailed;
  }
  platform::Rgb6 colors[16];
  if (argc == 2 && argv[1][0] != '-') {
    return ReadPalette(argv[1], colors) ? Apply(colors) : kFailed;
  }
  if (argc == 4 && strcmp(argv[1], "--export") == 0) {
    palload::ThemeFormat format;
    if (!palload::FindThemeFormat(argv[2], &format)) {
      fprintf(stderr, "palload: no theme format called \"%s\"; palload --help lists them\n",
              argv[2]);
      return kUsage;
    }
    return ReadPalette(argv[3], colors) ? Export(format, colors, argv[3]) : kFailed;
  }
  PrintUsage();
  return kUsage;
}
