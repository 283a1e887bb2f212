#include "paledit/palette_installer.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "files/theme_back.h"
#include "install/install.h"
#include "kit/keyboard.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "paledit/theme_writer.h"
#include "platform/terminal/system/disk_names.h"

namespace paledit {

namespace {

constexpr uint8_t kDoneAttr = 0x70;         // black on light grey, as a notice
constexpr uint8_t kFailedAttr = 0x4F;       // bright white on red, as the error window
constexpr int kLeft = 2, kRight = 78;       // the frame, inside the main screen's
constexpr int kWidth = kRight - kLeft - 3;  // a blank either side inside the frame
constexpr int kMostLines = 19;              // rows 2..22 inside a frame of rows 1..23

// The report's lines as the window shows them: without palload's name before each, the home
// folder as ~, a line's first letter a capital, each line broken between words into pieces that
// fit, the pieces after the first indented under it; cut at the window's height, the last line
// saying so.
std::vector<std::string> Shown(const std::string& report) {
  const char* home = getenv("HOME");
  const std::string home_folder = home != nullptr && home[0] == '/' ? home : "";
  std::vector<std::string> lines;
  for (size_t at = 0; at < report.size();) {
    size_t end = report.find('\n', at);
    if (end == std::string::npos) end = report.size();
    std::string line = report.substr(at, end - at);
    at = end + 1;
    if (line.rfind("palload: ", 0) == 0) line.erase(0, 9);
    if (home_folder.size() > 1) {
      for (size_t found; (found = line.find(home_folder + "/")) != std::string::npos;) {
        line.replace(found, home_folder.size(), "~");
      }
    }
    line = term::NameFromDisk(line);  // the screen's code page
    // A sentence of its own starts with a capital: "Installed the palette for kitty:".
    if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = line[0] - 'a' + 'A';
    size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) indent = 0;
    const std::string more(indent + 4 < kWidth / 2 ? indent + 4 : 4, ' ');
    bool first = true;
    while (!line.empty()) {
      std::string piece = first ? line : more + line;
      size_t cut = piece.size();
      if (cut > kWidth) {
        size_t blank = piece.rfind(' ', kWidth);
        cut = blank != std::string::npos && blank > more.size() ? blank : kWidth;
      }
      lines.push_back(piece.substr(0, cut));
      size_t rest = piece.find_first_not_of(' ', cut);
      line = rest == std::string::npos ? std::string() : piece.substr(rest);
      first = false;
    }
  }
  if (lines.size() > kMostLines) {
    lines.resize(kMostLines);
    lines.back() = "  ... (palload --install in a terminal says all of it)";
  }
  return lines;
}

void InstallEdited() {
  bool six_bits = false;
  const themes::Theme theme = EditedTheme(&six_bits);
  install::Said said;
  // The console shows the palette already: paledit set it, and leaves it when it ends.
  int status = install::Install(
      nullptr, theme, six_bits, [](const themes::Theme&) { return 0; }, &said);
  const bool done = status == 0;
  std::vector<std::string> lines = Shown(done ? said.out : said.errors);
  if (!done && said.errors.find("nothing was changed") == std::string::npos &&
      said.errors.find("done before that") == std::string::npos) {
    lines.push_back("Nothing was changed.");
  }
  const int count = static_cast<int>(lines.size());
  const int top = (25 - (count + 4)) / 2;
  const uint8_t attr = done ? kDoneAttr : kFailedAttr;
  SetFrameStyle(done ? 1 : 2);
  WinHandle window;
  if (!WinOpen(window, kLeft, top, kRight, top + count + 3, true, true, true, attr, attr, attr,
               done ? " Palette installed " : " Install palette ")) {
    FatalExit();
  }
  for (int line = 0; line < count; ++line) {
    WriteInWin(lines[line].c_str(), 2 + line, 2, attr);
  }
  if (!done) Beep(3);
  WaitAnyKey();
  WinClose(window);
  FlushKeyboard();
}

}  // namespace

void OfferInstall() { palette_installer = InstallEdited; }

}  // namespace paledit
