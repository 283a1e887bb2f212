// palload: a terminal theme applied to the terminal it runs in, or written out in another
// program's format. A palette file (.PAL) is applied as paledit leaves the terminal after
// loading that file and quitting; an 8-bit theme with its own eight-bit colours.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "install/install.h"
#include "palload/all_terminals.h"
#include "palload/terminal_colors.h"
#include "picture/picture_file.h"
#include "picture/picture_theme.h"
#include "platform/disk.h"
#include "platform/terminal/codec/sequences.h"
#include "platform/terminal/system/environment.h"
#include "platform/terminal/system/palette_access.h"
#include "platform/terminal/system/palette_probe.h"
#include "platform/terminal/system/tty.h"
#include "themes/startup_theme.h"
#include "themes/theme.h"

namespace {

constexpr int kFailed = 1;  // the file or the terminal would not do
constexpr int kUsage = 2;   // the command line itself is wrong
// A terminal that answers at all answers a question of palload's within this: a "no" from one
// that answers nothing comes no later.
constexpr int kAnswerDeadlineMs = 1000;

const char kUsageLines[] =
    "Usage: palload [--from FORMAT] [--scheme NAME] FILE\n"
    "       palload --export FORMAT [--from FORMAT] [--scheme NAME] FILE\n"
    "       palload --export FORMAT --into THEME [--into-scheme NAME] [FILE]\n"
    "       palload --export FORMAT\n"
    "       palload --from-picture PICTURE [--light] [--export FORMAT [--into THEME]]\n"
    "       palload --all [--from FORMAT] [--scheme NAME] FILE\n"
    "       palload --install [TERMINAL] [--from FORMAT] [--scheme NAME] FILE\n"
    "       palload --uninstall [TERMINAL]\n"
    "       palload --help | --version\n";

// `text` in lines of at most 80 columns, each begun with `indent`, broken at spaces; a broken
// line ends in `line_end` and the next one goes on after `lead`.
std::string Wrapped(const std::string& text, const std::string& indent,
                    const std::string& line_end = "", const std::string& lead = "") {
  const size_t width = 79 - line_end.size();
  std::string out, line = indent;
  size_t begun = indent.size();  // where the line's own words begin
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (line.size() > begun && line.size() + 1 + word.size() > width) {
      out += line + line_end + "\n";
      line = indent + lead;
      begun = line.size();
    }
    line += (line.size() > begun ? " " : "") + word;
  }
  return out + line + "\n";
}

// A command line, wrapped so that it still pastes into a shell: its broken lines end in a
// backslash, and a comment after it goes on lines of its own.
std::string WrappedCommand(const std::string& command, const std::string& indent) {
  size_t comment = command.find(" #");
  std::string out = Wrapped(command.substr(0, comment), indent, " \\", "  ");
  if (comment != std::string::npos) out += Wrapped(command.substr(comment + 1), indent, "", "# ");
  return out;
}

// Each a paragraph of the help, wrapped as it is printed.
const char* const kHelpParagraphs[] = {
    "Sets the 16 colours of the terminal palload runs in to those of the theme FILE: a "
    "palette file as paledit saves it (48 bytes), applied as paledit leaves the terminal "
    "after loading it and quitting, or a theme of any format below, with its own 8-bit "
    "colours, and its foreground, background and cursor colours where it has them. The "
    "format is found from the file's content, or named with --from.",
    "With --export, writes the theme to standard output in FORMAT instead; with no FILE, the "
    "palette that the terminal palload runs in shows now (what paledit left there). The "
    "formats name the colours in ANSI order; writing pal rounds each channel to the palette "
    "file's 6 bits. A Windows Terminal settings.json may hold several schemes: --scheme NAME "
    "takes the one called NAME.",
    "With --into THEME, the colours of FILE (or of the terminal) are written into the "
    "existing THEME of FORMAT instead, in place of its own: every other byte stays, and a "
    "colour that FILE has as THEME has it (in 6 bits, for a palette file) keeps THEME's own "
    "text. A THEME that lacks one of FILE's colours is refused; the old THEME is replaced "
    "only once the new one is complete (through a link, the file it leads to). Every format "
    "below is written so, an iTerm2 theme as XML. --into-scheme NAME picks the scheme of a "
    "settings.json THEME.",
    "With --from-picture, the theme is made from the PNG or JPEG PICTURE: a dark background "
    "(light with --light), text and a dim grey in the picture's tone, and its colours nearest "
    "red, green, yellow, blue, magenta and cyan, each reading on the background at 4.5:1 or "
    "more. It is written as a palette file, or in FORMAT; on a terminal, the terminal takes "
    "its colours. --all and --install take a PICTURE too, in place of FILE.",
    "With --all, sets the colours in every terminal of yours open now (each window and tmux "
    "pane, the consoles you are logged in on) and says in how many; one that cannot show "
    "them is skipped and named, with why.",
    "With --install, FILE becomes the palette of every new window of TERMINAL (the one "
    "palload runs in where none is named): palload writes a file of its own and makes the "
    "terminal's configuration read it (one line added, a profile, its colour keys), keeping "
    "a copy of each file it changes; --uninstall takes it all back. TERMINAL is one of:",
};

void PrintHelp() {
  std::string help = std::string(kUsageLines) + "\n";
  for (const char* paragraph : kHelpParagraphs) help += Wrapped(paragraph, "");
  help += Wrapped(install::TerminalList() + ".", "  ") + "\nFormats, each with an example:\n";
  for (int i = 0; i < themes::kFormatCount; ++i) {
    const themes::FormatInfo& format = themes::kFormats[i];
    std::string what = Wrapped(format.what, std::string(20, ' '));
    help += "  " + (format.name + std::string(18, ' ')).substr(0, 18) + what.substr(20);
    help += WrappedCommand(format.example, std::string(22, ' '));
  }
  help += "\n" + Wrapped(
                     "Exit status: 0 when done; 1 when the file is not a theme palload reads, "
                     "the PICTURE not a picture it reads, or the terminal cannot change its "
                     "palette (with no FILE, cannot tell it; with --all, not one could); 2 on a "
                     "wrong command line.",
                     "");
  fputs(help.c_str(), stdout);
}

// Why the platform's open refused `path`, which takes regular files only.
const char* OpenFailure(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) return strerror(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  return access(path, R_OK) != 0 ? strerror(errno) : "cannot be opened";
}

// The first bytes of the file, one more than a theme may have, so that a larger file is
// told apart without reading it whole; false with why in `problem`.
bool ReadBytes(const char* path, std::string* bytes, std::string* problem) {
  platform::FileHandle file = platform::OpenFile(path, platform::kOpenRead);
  if (file == platform::kNoFile) {
    *problem = std::string("cannot open ") + path + ": " + OpenFailure(path);
    return false;
  }
  char buffer[32768];
  int32_t count = 0;
  while (bytes->size() <= themes::kMaxThemeBytes &&
         (count = platform::ReadFile(file, buffer, sizeof buffer)) > 0) {
    bytes->append(buffer, static_cast<size_t>(count));
  }
  int read_error = errno;
  platform::CloseFile(file);
  if (count < 0) {
    *problem = std::string("cannot read ") + path + ": " + strerror(read_error);
    return false;
  }
  return true;
}

// The theme in the file, as `from` when it is given, or as whatever format it is in.
// `scheme`, when not null, names the scheme to take of a file that holds several.
bool ReadTheme(const char* path, const themes::FormatInfo* from, const char* scheme,
               themes::Theme* theme, themes::Format* read_as) {
  std::string bytes, problem;
  if (!ReadBytes(path, &bytes, &problem)) {
    fprintf(stderr, "palload: %s\n", problem.c_str());
    return false;
  }
  const themes::Source source{path, themes::ReadThemeFile, scheme != nullptr ? scheme : ""};
  themes::Format format;
  if (from == nullptr) {
    themes::Recognition recognition = themes::ReadAny(bytes, theme, source);
    if (!recognition.read && picture::IsPictureFile(path)) {
      fprintf(stderr, "palload: %s is a picture; --from-picture %s makes a theme of it\n", path,
              path);
      return false;
    }
    if (!recognition.read) {
      fprintf(stderr, "palload: %s is %s\n", path, recognition.problem.c_str());
      return false;
    }
    format = recognition.format;
  } else {
    themes::Reading reading = themes::Read(from->format, bytes, theme, source);
    if (reading.verdict != themes::Verdict::kRead) {
      fprintf(stderr, "palload: %s is not %s: %s\n", path, themes::Described(from->format).c_str(),
              reading.problem.c_str());
      return false;
    }
    format = from->format;
  }
  // A scheme asked of a file with none to choose from would be quietly left unchosen.
  if (scheme != nullptr && format != themes::Format::kWindowsTerminal) {
    fprintf(stderr, "palload: %s is %s, which holds no schemes to pick from with --scheme\n", path,
            themes::Described(format).c_str());
    return false;
  }
  *read_as = format;
  return true;
}

// The theme's colours written into the existing theme `into` of `format`, which is replaced
// once its new bytes are complete; nothing is written where it cannot all be.
int Into(const themes::FormatInfo& format, const themes::Theme& theme, bool six_bits,
         const char* into, const char* scheme) {
  std::string bytes, problem;
  if (!ReadBytes(into, &bytes, &problem)) {
    fprintf(stderr, "palload: %s; nothing was written\n", problem.c_str());
    return kFailed;
  }
  if (bytes.size() > themes::kMaxThemeBytes) {
    fprintf(stderr, "palload: %s is larger than a theme can be; nothing was written\n", into);
    return kFailed;
  }
  const themes::Source source{into, themes::ReadThemeFile, scheme != nullptr ? scheme : ""};
  themes::Into written = themes::WriteInto(format.format, bytes, theme, six_bits, source);
  if (!written.written) {
    fprintf(stderr, "palload: %s %s; nothing was written\n", into, written.problem.c_str());
    return kFailed;
  }
  if (written.bytes == bytes) return 0;  // every colour as it was: the file is left alone
  // Said before a replacement is tried, which would only fail. A file that nobody may write
  // stays as it is for root too, who could.
  struct stat info;
  if (stat(into, &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    fprintf(stderr, "palload: %s is read-only; nothing was written\n", into);
    return kFailed;
  }
  if (access(into, W_OK) != 0) {
    fprintf(stderr, "palload: cannot write %s: %s; nothing was written\n", into, strerror(errno));
    return kFailed;
  }
  platform::FileHandle file = platform::CreateReplacement(into);
  if (file == platform::kNoFile) {
    fprintf(stderr, "palload: cannot write beside %s: %s; nothing was written\n", into,
            strerror(errno));
    return kFailed;
  }
  bool complete = true;
  for (size_t at = 0; complete && at < written.bytes.size();) {
    uint16_t count = static_cast<uint16_t>(
        written.bytes.size() - at < 32768 ? written.bytes.size() - at : 32768);
    complete = platform::WriteFile(file, written.bytes.data() + at, count) == count;
    at += count;
  }
  if (!complete) {
    int error = errno;
    platform::DiscardReplacement(file);
    fprintf(stderr, "palload: cannot write %s: %s; it is as it was\n", into, strerror(error));
    return kFailed;
  }
  if (!platform::CommitReplacement(file)) {
    fprintf(stderr, "palload: cannot replace %s: %s; it is as it was\n", into, strerror(errno));
    return kFailed;
  }
  return 0;
}

// All 16 slots are set, whatever they showed before: the file decides every colour.
int Apply(const themes::Theme& theme) {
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
      // The console's map is the 16 slots in ANSI order, eight bits a channel.
      uint8_t map[term::kConsoleMapBytes];
      static_assert(sizeof theme.slots == term::kConsoleMapBytes, "the map is the slots");
      memcpy(map, theme.slots, sizeof map);
      if (term::WriteConsoleMap(terminal, map)) break;
      // A console that refuses the ioctl still takes its escape.
      out = themes::SlotSequences(theme, true);
      break;
    }
    case term::PaletteAccess::kConsoleEscape:
      out = themes::SlotSequences(theme, true);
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
      term::PaletteProof proof = term::ProvePaletteBriefly(terminal, kAnswerDeadlineMs);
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
      if (term::TakesOsc4Pairs()) {
        const int slots[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        term::AppendOsc4Colors(slots, theme.slots, 16, &out);
      } else {
        for (int slot = 0; slot < 16; ++slot) {
          std::string set;
          term::AppendOsc4Color(slot, theme.slots[slot], &set);
          term::AppendPassedThrough(proof.route, set, &out);
        }
      }
      // Then the theme's own text, background and cursor colours, where it has them: a
      // terminal that has no such colours ignores them, as every terminal ignores an OSC it
      // does not know.
      for (const std::string& set : themes::EachSequence(themes::DefaultColorSequences(theme))) {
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

// The 16 colours the terminal palload runs in shows now: the console's colour map, or the
// answers to OSC 4 queries, asked as the palette proof asks them (tmux's pane, through GNU
// screen). False, having said why, where they cannot all be read.
bool ReadShownPalette(themes::Theme* theme) {
  int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) {
    fputs("palload: no terminal to read the palette of; --export FORMAT FILE converts a file\n",
          stderr);
    return false;
  }
  const char* problem = nullptr;
  switch (term::FindPaletteAccess(terminal)) {
    case term::PaletteAccess::kConsoleDevice: {
      uint8_t map[term::kConsoleMapBytes];
      static_assert(sizeof theme->slots == term::kConsoleMapBytes, "the map is the slots");
      if (term::ReadConsoleMap(terminal, map)) {
        memcpy(theme->slots, map, sizeof map);
      } else {
        problem = "the console does not give its colour map to this user";
      }
      break;
    }
    case term::PaletteAccess::kConsoleEscape:
      // The console would print a question; only its device gives the map.
      problem =
          "TERM is linux, but this is not the console's own device, which alone tells "
          "its colours";
      break;
    case term::PaletteAccess::kUnchangeable:
    case term::PaletteAccess::kOsc4: {
      if (term::EnvironmentSays("TERM", "dumb")) {
        problem = "TERM is dumb: this terminal has no palette to read";
        break;
      }
      term::PaletteProof proof = term::ProvePaletteBriefly(terminal, kAnswerDeadlineMs);
      int answered = 0;
      for (int slot = 0; slot < 16; ++slot) answered += proof.answered[slot] ? 1 : 0;
      if (answered == 16) {
        for (int slot = 0; slot < 16; ++slot) theme->slots[slot] = proof.colors[slot];
      } else if (answered == 0) {
        problem = "this terminal answers no palette query, so its colours cannot be read";
      } else {
        problem = "this terminal did not tell all 16 of its colours";
      }
      break;
    }
  }
  close(terminal);
  if (problem != nullptr) {
    fprintf(stderr, "palload: %s; nothing was written\n", problem);
    return false;
  }
  themes::TakeStandIns(theme);
  return true;
}

// For a format that must name a foreground, background and cursor that the theme lacks: the
// terminal's own, where it is there to ask. Only when standard input is a terminal, so that
// a run in a pipeline or a script writes what its input alone says; not the Linux console,
// whose own are slots 7 and 0 as the stand-ins are, nor a dumb terminal.
void TakeTerminalDefaults(themes::Theme* theme) {
  if (!isatty(STDIN_FILENO)) return;
  int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return;
  term::PaletteAccess access = term::FindPaletteAccess(terminal);
  if (access != term::PaletteAccess::kConsoleDevice &&
      access != term::PaletteAccess::kConsoleEscape && !term::EnvironmentSays("TERM", "dumb")) {
    // GNU screen answers nothing of its own; the terminal around it does.
    palload::TakeTerminalDefaults(terminal,
                                  term::FindMultiplexer() == term::Multiplexer::kScreen
                                      ? term::Passthrough::kScreen
                                      : term::Passthrough::kNone,
                                  theme);
  }
  close(terminal);
}

int Export(const themes::FormatInfo& format, themes::Theme theme, const char* path) {
  if (themes::WritesStandIns(format.format) &&
      !(theme.has_foreground && theme.has_background && theme.has_cursor)) {
    TakeTerminalDefaults(&theme);
  }
  std::string out =
      themes::Write(format.format, theme, themes::NameFromPath(path != nullptr ? path : ""));
  if (fwrite(out.data(), 1, out.size(), stdout) != out.size() || fflush(stdout) != 0) {
    fprintf(stderr, "palload: cannot write the theme: %s\n", strerror(errno));
    return kFailed;
  }
  return 0;
}

int Usage() {
  fputs(kUsageLines, stderr);
  return kUsage;
}

// What the command line asks for.
struct Command {
  const themes::FormatInfo* from = nullptr;
  const themes::FormatInfo* export_to = nullptr;
  const char* path = nullptr;  // the theme FILE
  const char* scheme = nullptr;
  const char* into = nullptr;
  const char* into_scheme = nullptr;
  const char* picture = nullptr;  // the theme made from this picture instead of a FILE
  bool light = false;
  bool all = false;
  // --install [TERMINAL] FILE and --uninstall [TERMINAL]: the words after the option.
  bool install = false, uninstall = false;
  const char* terminal = nullptr;
};

// The command line into `command`: -1, or the exit status where it is wrong (said so).
int ReadCommandLine(int argc, char** argv, Command* command) {
  Command& c = *command;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--install") == 0 || strcmp(argv[i], "--uninstall") == 0) {
      (argv[i][2] == 'i' ? c.install : c.uninstall) = true;
      if (i + 1 < argc && install::IsTerminalName(argv[i + 1]) && (c.uninstall || i + 2 < argc)) {
        c.terminal = argv[++i];
      }
      continue;
    }
    bool takes_format = strcmp(argv[i], "--from") == 0 || strcmp(argv[i], "--export") == 0;
    bool takes_name = strcmp(argv[i], "--scheme") == 0 || strcmp(argv[i], "--into-scheme") == 0;
    bool takes_file = strcmp(argv[i], "--into") == 0;
    if (strcmp(argv[i], "--from-picture") == 0 && i + 1 < argc) {
      c.picture = argv[++i];
    } else if (strcmp(argv[i], "--light") == 0) {
      c.light = true;
    } else if (takes_name && i + 1 < argc) {
      (argv[i][2] == 's' ? c.scheme : c.into_scheme) = argv[i + 1];
      ++i;
    } else if (takes_file && i + 1 < argc) {
      c.into = argv[++i];
    } else if (takes_format && i + 1 < argc) {
      const themes::FormatInfo* format = themes::FindFormat(argv[i + 1]);
      if (format == nullptr) {
        fprintf(stderr, "palload: no theme format called \"%s\"; palload --help lists them\n",
                argv[i + 1]);
        return kUsage;
      }
      (argv[i][2] == 'f' ? c.from : c.export_to) = format;
      ++i;
    } else if (strcmp(argv[i], "--all") == 0) {
      c.all = true;
    } else if (argv[i][0] == '-') {
      fprintf(stderr,
              strcmp(argv[i], "--from-picture") == 0 ? "palload: %s needs a PICTURE\n"
              : takes_format                         ? "palload: %s needs a FORMAT\n"
              : takes_name                           ? "palload: %s needs a NAME\n"
              : takes_file                           ? "palload: %s needs a THEME\n"
                                                     : "palload: unknown option: %s\n",
              argv[i]);
      return Usage();
    } else if (c.path != nullptr && c.install && c.terminal == nullptr) {
      // A terminal palload does not know, named before the FILE: Install says so.
      c.terminal = c.path;
      c.path = argv[i];
    } else if (c.path != nullptr) {
      fprintf(stderr, "palload: one FILE only, not also %s\n", argv[i]);
      return Usage();
    } else {
      c.path = argv[i];
    }
  }
  return -1;
}

// Options that do not go together, said so: -1, or kUsage.
int RefuseMixtures(const Command& c) {
  const char* refusal = nullptr;
  if (c.install && c.uninstall) {
    refusal = "--install or --uninstall, not both";
  } else if ((c.install || c.uninstall) &&
             (c.export_to != nullptr || c.into != nullptr || c.into_scheme != nullptr || c.all)) {
    refusal = "--export, --into and --all do not go with --install or --uninstall";
  } else if (c.uninstall && (c.picture != nullptr || c.light)) {
    refusal = "--uninstall takes nothing but a TERMINAL";
  } else if ((c.into != nullptr || c.into_scheme != nullptr) && c.export_to == nullptr) {
    // --into writes in one format, the one --export names.
    refusal = "--into THEME needs --export FORMAT, the format of THEME";
  } else if (c.into_scheme != nullptr && c.into == nullptr) {
    refusal = "--into-scheme is for an --into THEME, and none is given";
  } else if (c.all && c.export_to != nullptr) {
    refusal = "--all sets terminals, it writes no theme: not with --export";
  } else if (c.light && c.picture == nullptr) {
    refusal = "--light is for a theme made --from-picture, and no PICTURE is given";
  } else if (c.picture != nullptr && c.path != nullptr) {
    // The picture is the theme's one source.
    fprintf(stderr, "palload: --from-picture makes the theme; %s is not for it too\n", c.path);
    return Usage();
  } else if (c.picture != nullptr && (c.from != nullptr || c.scheme != nullptr)) {
    fprintf(stderr, "palload: --from-picture makes the theme; %s is not for it too\n",
            c.from != nullptr ? "--from" : "--scheme");
    return Usage();
  }
  if (refusal == nullptr) return -1;
  fprintf(stderr, "palload: %s\n", refusal);
  return Usage();
}

// The theme the command names, from its FILE or its picture, and whether it is a palette
// file's (six bits a channel); false where it cannot be read (said so).
bool ReadSource(const Command& c, themes::Theme* theme, bool* six_bits) {
  *six_bits = false;
  if (c.picture != nullptr) {
    std::string problem;
    if (picture::ThemeFromPicture(c.picture, c.light, theme, &problem)) return true;
    fprintf(stderr, "palload: %s %s; nothing was written\n", c.picture, problem.c_str());
    return false;
  }
  themes::Format read_as;
  if (!ReadTheme(c.path, c.from, c.scheme, theme, &read_as)) return false;
  *six_bits = read_as == themes::Format::kPal;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    PrintHelp();
    return fflush(stdout) == 0 ? 0 : kFailed;
  }
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    printf("palload %s\n", PALLOAD_VERSION);
    return fflush(stdout) == 0 ? 0 : kFailed;
  }
  Command c;
  int status = ReadCommandLine(argc, argv, &c);
  if (status < 0) status = RefuseMixtures(c);
  if (status >= 0) return status;
  if (c.uninstall) {
    if (c.path != nullptr) {
      fprintf(stderr, "palload: no terminal called \"%s\"; palload installs for %s\n", c.path,
              install::TerminalList().c_str());
      return Usage();
    }
    return install::Uninstall(c.terminal);
  }
  themes::Theme theme;
  if (c.path == nullptr && c.picture == nullptr) {
    if (c.install) {
      fputs("palload: --install needs the FILE to install\n", stderr);
      return Usage();
    }
    if (c.all) {
      fputs("palload: --all needs a FILE\n", stderr);
      return Usage();
    }
    if (c.export_to == nullptr) return Usage();
    // The terminal's own palette has no format to name and no schemes to pick from.
    if (c.from != nullptr || c.scheme != nullptr) {
      fprintf(stderr, "palload: %s is for a FILE, and none is given\n",
              c.from != nullptr ? "--from" : "--scheme");
      return Usage();
    }
    if (!ReadShownPalette(&theme)) return kFailed;
    if (c.into != nullptr) return Into(*c.export_to, theme, false, c.into, c.into_scheme);
    return Export(*c.export_to, theme, nullptr);
  }
  bool six_bits;
  if (!ReadSource(c, &theme, &six_bits)) return kFailed;
  if (c.install) {
    install::Said said;
    int status = install::Install(c.terminal, theme, six_bits, Apply, &said);
    fputs(said.errors.c_str(), stderr);
    fputs(said.out.c_str(), stdout);
    return fflush(stdout) == 0 ? status : 1;
  }
  if (c.into != nullptr) return Into(*c.export_to, theme, six_bits, c.into, c.into_scheme);
  if (c.all) return palload::SetInAllTerminals(theme);
  // A picture's theme goes where it is sent, as a palette file unless --export names another
  // format; on the screen, the terminal takes its colours instead of 48 stray bytes.
  if (c.picture != nullptr && c.export_to == nullptr && !isatty(STDOUT_FILENO)) {
    return Export(themes::InfoOf(themes::Format::kPal), theme, c.picture);
  }
  if (c.export_to != nullptr) return Export(*c.export_to, theme, c.picture ? c.picture : c.path);
  return Apply(theme);
}
