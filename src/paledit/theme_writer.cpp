#include "paledit/theme_writer.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/messages.h"
#include "core/palette.h"
#include "files/save_dialogs.h"
#include "files/theme_back.h"
#include "kit/keyboard.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/disk.h"
#include "platform/terminal/system/disk_names.h"
#include "themes/startup_theme.h"

namespace paledit {

namespace {

// The theme as it was read at start-up: its colours' own eight bits are what an entry the
// user left alone writes back, not those of its six-bit rounding.
std::string theme_path;
themes::Theme started;
themes::Format started_format;

constexpr uint8_t kMessageAttr = 0x4F;  // bright white on red, as the error window
constexpr int kMessageWidth = 56;       // columns 12..67 of the window's 11..68
constexpr int kMessageLines = 4;

// `text` in the error window's colours, broken between words over as many lines as it takes.
void Tell(const std::string& text) {
  std::string lines[kMessageLines];
  int count = 0;
  for (size_t at = 0; at < text.size() && count < kMessageLines; ++count) {
    size_t end = at + kMessageWidth;
    if (end >= text.size()) {
      end = text.size();
    } else {
      size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > at) end = blank;
    }
    lines[count] = text.substr(at, end - at);
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  SetFrameStyle(2);
  WinHandle window;
  if (!WinOpen(window, 10, 9, 69, 12 + count, true, true, true, kMessageAttr, kMessageAttr,
               kMessageAttr, " Write theme ")) {
    FatalExit();
  }
  for (int line = 0; line < count; ++line) {
    WriteInWin(lines[line].c_str(), 2 + line, 2, kMessageAttr);
  }
  Beep(3);
  WaitAnyKey();
  WinClose(window);
  FlushKeyboard();
}

// The file's name as the screen shows it, without its folder.
std::string Shown() { return term::NameFromDisk(theme_path.substr(theme_path.rfind('/') + 1)); }

// The overwrite question holds a name of 12 characters: a longer one loses its middle.
std::string Asked() {
  std::string name = Shown();
  return name.size() <= 12 ? name : name.substr(0, 6) + "~" + name.substr(name.size() - 5);
}

// The theme with the palette's colours: a channel whose six bits are still those of the
// theme's colour keeps that colour's eight bits.
void Take(const Pal_rec& entry, platform::Rgb8* color) {
  uint8_t* eight[3] = {&color->red, &color->green, &color->blue};
  for (int component = 0; component < 3; ++component) {
    uint8_t six = static_cast<uint8_t>(PalComponent(entry, component) & 63);
    if (platform::ScaleHexTo6(*eight[component], 2) != six) {
      *eight[component] = platform::Scale6To8(six);
    }
  }
}

// So do the text, background and cursor colours that the theme has; those it has not are
// added where the user changed them, for the formats that keep them.
themes::Theme Edited() {
  themes::Theme theme = started;
  for (int vga = 0; vga < 16; ++vga) Take(work_pal[vga], &theme.slots[platform::AnsiSlot(vga)]);
  platform::Rgb8* own[3] = {&theme.foreground, &theme.background, &theme.cursor};
  bool* has[3] = {&theme.has_foreground, &theme.has_background, &theme.has_cursor};
  for (int which = 0; which < 3; ++which) {
    const Pal_rec &now = work_defaults[which], &start = start_defaults[which];
    bool changed = now.r != start.r || now.g != start.g || now.b != start.b;
    if (!default_known[which] || (!*has[which] && !changed)) continue;
    if (!*has[which]) *own[which] = platform::Rgb8{0, 0, 0};
    Take(now, own[which]);
    *has[which] = true;
  }
  return theme;
}

// False with `errno` saying why, the old file as it was.
bool WriteWhole(const std::string& name, const std::string& bytes) {
  platform::FileHandle file = platform::CreateReplacement(name.c_str());
  if (file == platform::kNoFile) return false;
  for (size_t at = 0; at < bytes.size();) {
    uint16_t count = static_cast<uint16_t>(bytes.size() - at < 32768 ? bytes.size() - at : 32768);
    if (platform::WriteFile(file, bytes.data() + at, count) != count) {
      int error = errno;
      platform::DiscardReplacement(file);
      errno = error;
      return false;
    }
    at += count;
  }
  return platform::CommitReplacement(file);
}

void WriteTheme() {
  const std::string name = Shown();
  std::string bytes, problem;
  if (!themes::ReadThemeFile(theme_path, &bytes, &problem)) {
    Tell("Cannot read " + name + ": " + problem + ". Nothing was written.");
    return;
  }
  const themes::Source source{theme_path, themes::ReadThemeFile, ""};
  themes::Into into = themes::WriteInto(started_format, bytes, Edited(), false, source);
  if (!into.written) {
    Tell(name + " " + into.problem + ". Nothing was written.");
    return;
  }
  // Said before the question: one that nobody may write stays so, for root too.
  struct stat info;
  if ((stat(theme_path.c_str(), &info) == 0 &&
       (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) ||
      access(theme_path.c_str(), W_OK) != 0) {
    Tell(name + " is read-only. Nothing was written.");
    return;
  }
  if (!AskOverwrite(Asked().c_str())) return;
  // Every colour as it was: the file is left alone.
  if (into.bytes == bytes) return;
  if (!WriteWhole(term::NameFromDisk(theme_path), into.bytes)) {
    Tell(std::string("Unable to write ") + name + ": " + strerror(errno) + ". It is as it was.");
  }
}

}  // namespace

themes::Theme EditedTheme(bool* six_bits) {
  if (theme_path.empty()) {
    themes::Theme theme;
    for (int vga = 0; vga < 16; ++vga) {
      const Pal_rec& entry = work_pal[vga];
      theme.slots[platform::AnsiSlot(vga)] =
          platform::Rgb8{platform::Scale6To8(static_cast<uint8_t>(PalComponent(entry, 0))),
                         platform::Scale6To8(static_cast<uint8_t>(PalComponent(entry, 1))),
                         platform::Scale6To8(static_cast<uint8_t>(PalComponent(entry, 2)))};
    }
    // The stand-ins of a palette file: the ordinary text of a text screen.
    theme.foreground = theme.cursor = theme.slots[7];
    theme.background = theme.slots[0];
    *six_bits = true;
    return theme;
  }
  *six_bits = started_format == themes::Format::kPal;
  return Edited();
}

void WriteBackInto(const char* path, const themes::Theme& theme, themes::Format format) {
  // From its folder as it was at the start, whatever the editor's own changes to.
  char folder[PATH_MAX];
  theme_path = path;
  if (path[0] != '/' && getcwd(folder, sizeof folder) != nullptr) {
    theme_path = std::string(folder) + "/" + path;
  }
  started = theme;
  started_format = format;
  theme_writer = WriteTheme;
}

}  // namespace paledit
