// Disk files on a POSIX system, with the behaviour of the DOS calls they stand for: handles
// are file descriptors, names go to and come from the disk as posix_files.h sets, and the
// search walks the current directory.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/posix/posix_files.h"

#include "platform/files.h"

namespace {

posix::NameConversion to_disk = nullptr, from_disk = nullptr;

std::string ToDisk(const char* name) { return to_disk != nullptr ? to_disk(name) : name; }
std::string FromDisk(const char* name) { return from_disk != nullptr ? from_disk(name) : name; }

// DOS attribute bits.
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kDirectory = 0x10;

// Only regular files, as DOS has no others: a FIFO or a device would block or never end.
// O_NONBLOCK keeps the open itself from waiting on a FIFO; it is cleared once the file is
// known to be regular.
platform::FileHandle OpenRegular(const char* path, int flags) {
  int fd = open(ToDisk(path).c_str(), flags | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return platform::kNoFile;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fd > INT16_MAX ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return platform::kNoFile;
  }
  return static_cast<platform::FileHandle>(fd);
}

// DOS dates start in 1980 and end in 2107; a time outside is clamped to the nearest end.
void ToDosDateTime(time_t seconds, uint16_t* date, uint16_t* time) {
  struct tm local;
  if (localtime_r(&seconds, &local) == nullptr) local = tm{};
  int year = local.tm_year + 1900;
  if (year < 1980) {
    *date = 1 << 5 | 1;
    *time = 0;
    return;
  }
  if (year > 2107) {
    *date = 127 << 9 | 12 << 5 | 31;
    *time = 23 << 11 | 59 << 5 | 29;
    return;
  }
  *date = static_cast<uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  *time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

// The search in progress: DOS keeps it in the DTA, here it is the open directory.
struct Search {
  DIR* directory = nullptr;
  char mask[256];
  uint8_t attributes;
};
Search search;

void EndSearch() {
  if (search.directory != nullptr) closedir(search.directory);
  search.directory = nullptr;
}

// Names beginning with "." are the hidden files of POSIX: like DOS's hidden attribute, they
// are found only by a mask that names the dot (FNM_PERIOD).
bool NextMatch(platform::DirEntry* entry) {
  while (search.directory != nullptr) {
    errno = 0;
    const dirent* found = readdir(search.directory);
    if (found == nullptr) break;
    if (fnmatch(search.mask, found->d_name, FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
    struct stat info;
    int fd = dirfd(search.directory);
    if (fstatat(fd, found->d_name, &info, 0) != 0) continue;  // a dangling link, or gone
    uint8_t attributes = 0;
    if (S_ISDIR(info.st_mode)) {
      if ((search.attributes & kDirectory) == 0) continue;
      attributes |= kDirectory;
    } else if (!S_ISREG(info.st_mode)) {
      continue;
    }
    if (faccessat(fd, found->d_name, W_OK, AT_EACCESS) != 0) attributes |= kReadOnly;
    std::string name = FromDisk(found->d_name);
    if (name.size() >= sizeof entry->name) continue;
    memcpy(entry->name, name.c_str(), name.size() + 1);
    entry->size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
    ToDosDateTime(info.st_mtime, &entry->date, &entry->time);
    entry->attributes = attributes;
    return true;
  }
  EndSearch();
  return false;
}

}  // namespace

namespace posix {

void ConvertNames(NameConversion to, NameConversion from) {
  to_disk = to;
  from_disk = from;
}

}  // namespace posix

namespace platform {

FileHandle CreateFile(const char* path) { return OpenRegular(path, O_RDWR | O_CREAT | O_TRUNC); }

// O_EXCL also refuses a symbolic link of that name, even one that leads nowhere.
FileHandle CreateNewFile(const char* path) { return OpenRegular(path, O_RDWR | O_CREAT | O_EXCL); }

// A rename replaces a symbolic link itself, and only one of a file's hard links: the file the
// others lead to would keep its old contents.
bool IsPlainFile(const char* path) {
  struct stat info;
  return lstat(ToDisk(path).c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

FileHandle OpenFile(const char* path, uint8_t access) {
  return OpenRegular(path, access == kOpenReadWrite ? O_RDWR : O_RDONLY);
}

int32_t ReadFile(FileHandle file, void* buffer, uint16_t count) {
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    ssize_t got = read(file, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return done > 0 ? done : -1;
    if (got == 0) break;
    done += static_cast<int32_t>(got);
  }
  return done;
}

// A full disk shows as DOS shows it: fewer bytes written than asked, then -1.
int32_t WriteFile(FileHandle file, const void* buffer, uint16_t count) {
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    ssize_t put = write(file, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return done > 0 ? done : -1;
    done += static_cast<int32_t>(put);
  }
  return done;
}

// A written file goes to the disk before it is called closed: ReplaceFile puts it in the
// place of the old one next, and a crash must not leave an empty file there.
bool CloseFile(FileHandle file) {
  int flags = fcntl(file, F_GETFL);
  bool ok = flags >= 0;
  if (ok && (flags & O_ACCMODE) != O_RDONLY) ok = fsync(file) == 0;
  if (close(file) != 0 && errno != EINTR) ok = false;
  return ok;
}

bool DeleteFile(const char* path) { return unlink(ToDisk(path).c_str()) == 0; }

// rename() puts the new file in place in one step: there is never a moment without the old
// or the new one.
bool ReplaceFile(const char* written, const char* target) {
  std::string from = ToDisk(written), to = ToDisk(target);
  struct stat old;
  if (stat(to.c_str(), &old) == 0 && chmod(from.c_str(), old.st_mode & 07777) != 0) return false;
  return rename(from.c_str(), to.c_str()) == 0;
}

bool FindFirst(const char* mask, uint8_t attributes, DirEntry* entry) {
  EndSearch();
  std::string disk_mask = ToDisk(mask);
  if (disk_mask.size() >= sizeof search.mask) return false;
  memcpy(search.mask, disk_mask.c_str(), disk_mask.size() + 1);
  search.attributes = attributes;
  search.directory = opendir(".");
  return NextMatch(entry);
}

bool FindNext(DirEntry* entry) { return NextMatch(entry); }

// getcwd(nullptr, 0) gives the directory however long it is; its shown form must fit `size`.
bool CurrentDirectory(char* path, uint16_t size) {
  char* here = getcwd(nullptr, 0);
  if (here == nullptr) return false;
  std::string shown = FromDisk(here);
  free(here);
  if (shown.empty() || shown.back() != '/') shown += '/';
  if (shown.size() >= size) return false;
  memcpy(path, shown.c_str(), shown.size() + 1);
  return true;
}

}  // namespace platform
