// paledit on Linux: its command line, and the editor on the terminal platform. A terminal
// theme or a PNG or JPEG picture named on the command line opens as the palette file of its
// colours.
#include <stdio.h>
#include <sys/mman.h>

#include <string>

#include "paledit/palette_installer.h"
#include "paledit/theme_writer.h"
#include "picture/picture_file.h"
#include "picture/picture_theme.h"
#include "platform/posix/posix_files.h"
#include "platform/terminal/system/command_line.h"
#include "platform/terminal/system/disk_names.h"
#include "platform/terminal/system/tty.h"
#include "platform/terminal/terminal_program.h"
#include "themes/startup_theme.h"
#include "themes/theme.h"

namespace {

constexpr size_t kMaxNameLength = 255;  // the editor's strings hold no more

const term::ProgramUsage kUsage = {
    "paledit", "[FILE.PAL | THEME | PICTURE]",
    "Edits the terminal's 16 text colours and its own text, background and cursor\n"
    "colours (Alt-O) on a full screen of 80 x 25. FILE.PAL (saved with F2) loads as\n"
    "F4 loads it; so does a theme palload(1) reads, or a PNG or JPEG picture (Alt-W\n"
    "writes a theme back). Keys: Left/Right move the selected slider, Up/Down select\n"
    "it, PgUp/PgDn all three, Del/Ins next/previous colour, F1 or Alt-H help, F2/F3/\n"
    "Alt-S save as .PAL/.COM/.PAS, F4 load, F5/F6 reset one/all, F7 DOS colours, F8\n"
    "greys, Alt-R random, Alt-G grey, Alt-V a typed value, Alt-U/Alt-E undo/redo,\n"
    "F9/Alt-C charts, Alt-L lightness/chroma/hue, Alt-J adjust all, Alt-K contrast\n"
    "(Alt-A fixes a pair), Alt-P preview, Alt-D colour-blind views, Alt-I install for\n"
    "new windows, F10 quit. Second keys: 1..9, 0 for F1..F10, a letter for its Alt,\n"
    "? help, q quit. Mouse: click, drag. See paledit(1), palload(1), colorbar(1).\n",
    1};

// The palette file to start with, in the code page 437 of the file calls, into `startup`;
// empty: none. The exit status when there is nothing more to do, else term::kRunProgram.
int ReadArguments(int argc, char** argv, std::string* startup) {
  const char* file = nullptr;
  int status = term::ReadCommandLine(argc, argv, kUsage, &file);
  // The editor's names are code page 437, the disk's UTF-8.
  posix::ConvertNames(term::NameToDisk, term::NameFromDisk);
  if (status != term::kRunProgram || file == nullptr) return status;
  *startup = term::NameFromDisk(file);
  if (startup->size() > kMaxNameLength) {
    fprintf(stderr, "paledit: %s: a file name has at most %zu characters\n", file, kMaxNameLength);
    return 1;
  }
  // A theme opens as the palette file of its colours, which no file on disk holds: one in
  // memory, gone with the program. So does a picture, as palload --from-picture makes it;
  // one that cannot be read is said so here, before the screen is taken.
  std::string converted;
  themes::Theme theme;
  themes::Format format;
  const bool from_picture = picture::IsPictureFile(file);
  if (from_picture) {
    std::string problem;
    if (!picture::ThemeFromPicture(file, false, &theme, &problem)) {
      fprintf(stderr, "paledit: %s %s\n", file, problem.c_str());
      return 1;
    }
    converted = themes::Write(themes::Format::kPal, theme, "");
  }
  if (from_picture || themes::ThemeAsPaletteFile(file, &converted, &theme, &format)) {
    int memory = memfd_create("theme.pal", MFD_CLOEXEC);
    if (memory >= 0 && term::WriteAll(memory, converted.data(), converted.size())) {
      *startup = "/proc/self/fd/" + std::to_string(memory);
      // Alt-W writes the edited colours back into a theme; a picture has no place for them.
      if (!from_picture) paledit::WriteBackInto(file, theme, format);
      // Its own text, background and cursor colours too, edited beside the 16.
      if (theme.has_foreground) term::StartWithDefaultColor(0, theme.foreground);
      if (theme.has_background) term::StartWithDefaultColor(1, theme.background);
      if (theme.has_cursor) term::StartWithDefaultColor(2, theme.cursor);
    }
    return term::kRunProgram;
  }
  // A palette file the editor reads itself; Alt-W writes it as F2 would, in its own folder.
  std::string bytes, problem;
  if (themes::ReadThemeFile(file, &bytes, &problem) &&
      themes::Read(themes::Format::kPal, bytes, &theme).verdict == themes::Verdict::kRead) {
    paledit::WriteBackInto(file, theme, themes::Format::kPal);
  }
  return term::kRunProgram;
}

}  // namespace

int main(int argc, char** argv) {
  std::string startup;
  int status = ReadArguments(argc, argv, &startup);
  if (status != term::kRunProgram) return status;
  paledit::OfferInstall();
  return term::RunFullScreen(kUsage, startup.empty() ? nullptr : startup.c_str());
}
