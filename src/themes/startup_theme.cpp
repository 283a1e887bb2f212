#include "themes/startup_theme.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "themes/theme.h"

namespace themes {

// A FIFO would wait for a writer and a device (a link to /dev/tty) read the keyboard, as F4
// would never let them.
bool ReadThemeFile(const std::string& path, std::string* bytes, std::string* problem) {
  std::string found = path;
  const char* home = getenv("HOME");
  if (found.rfind("~/", 0) == 0 && home != nullptr) found = home + found.substr(1);
  int fd = open(found.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *problem = strerror(errno);
    return false;
  }
  struct stat info;
  bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char buffer[32768];
  ssize_t got = 0;
  while (regular && bytes->size() <= kMaxThemeBytes &&
         ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))) {
    if (got > 0) bytes->append(buffer, static_cast<size_t>(got));
  }
  int read_error = errno;
  close(fd);
  if (!regular) *problem = "not a regular file";
  if (regular && got < 0) *problem = strerror(read_error);
  return regular && got >= 0;
}

// Where the file cannot be read here, the editor opens it itself and refuses it as F4 does.
bool ThemeAsPaletteFile(const char* path, std::string* palette_file, Theme* read, Format* format) {
  std::string bytes, problem;
  if (!ReadThemeFile(path, &bytes, &problem)) return false;
  Theme theme;
  Recognition found = ReadAny(bytes, &theme, Source{path, ReadThemeFile, ""});
  if (!found.read || found.format == Format::kPal) return false;
  *palette_file = Write(Format::kPal, theme, "");
  if (read != nullptr) *read = theme;
  if (format != nullptr) *format = found.format;
  return true;
}

}  // namespace themes
