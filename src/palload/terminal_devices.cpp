// The terminals open now, as /proc tells them: each pseudo-terminal under /dev/pts with the
// programs holding its master side, found by the index the kernel gives each open /dev/ptmx,
// and the TERM of the processes on it; the virtual consoles that processes have open.
//
// An index is a number within one instance of the pseudo-terminal file system: a container or
// a namespace may have its own, whose /dev/pts/3 is not ours. A master counts only where its
// process sees our instance at /dev/pts.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "palload/all_terminals.h"

namespace palload {
namespace {

// The Linux console's virtual consoles: character major 4, minors 1..63.
constexpr unsigned kConsoleMajor = 4;
constexpr unsigned kLastConsole = 63;
// More of an environment than any TERM is found after.
constexpr size_t kEnvironmentBytes = 1 << 20;

// At most `limit` bytes of a small file of /proc; empty where it cannot be read.
std::string ReadSmall(const std::string& path, size_t limit) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string bytes;
  char buffer[4096];
  ssize_t count;
  while (bytes.size() < limit && (count = read(fd, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<size_t>(count));
  }
  close(fd);
  return bytes.substr(0, limit);
}

bool AllDigits(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name) {
    if (*name < '0' || *name > '9') return false;
  }
  return true;
}

std::string CommOf(const std::string& process) {
  std::string comm = ReadSmall(process + "/comm", 64);
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

// TERM as the process was started with it, "" where it has none; `readable` says whether its
// environment could be read at all.
std::string TermOf(const std::string& process, bool* readable) {
  std::string environment = ReadSmall(process + "/environ", kEnvironmentBytes);
  *readable = !environment.empty();
  for (size_t at = 0; at < environment.size();) {
    size_t end = environment.find('\0', at);
    if (end == std::string::npos) end = environment.size();
    if (environment.compare(at, 5, "TERM=") == 0) return environment.substr(at + 5, end - at - 5);
    at = end + 1;
  }
  return "";
}

// The index of the pseudo-terminal whose master side the descriptor is, from its fdinfo;
// -1 where the kernel does not tell it.
int TtyIndexOf(const std::string& process, const char* fd) {
  std::string info = ReadSmall(process + "/fdinfo/" + fd, 4096);
  size_t at = info.find("tty-index:");
  if (at == std::string::npos) return -1;
  return atoi(info.c_str() + at + strlen("tty-index:"));
}

void AddOnce(std::vector<std::string>* list, const std::string& value) {
  if (std::find(list->begin(), list->end(), value) == list->end()) list->push_back(value);
}

}  // namespace

std::vector<TerminalDevice> FindTerminalDevices() {
  std::vector<TerminalDevice> devices;
  std::map<int, size_t> by_index;                      // pts number -> device
  std::map<std::pair<dev_t, ino_t>, size_t> by_inode;  // the slave's inode -> device
  std::map<unsigned, size_t> by_console;               // console number -> device
  struct stat our_pts;
  if (stat("/dev/pts", &our_pts) != 0) our_pts.st_dev = 0;
  if (DIR* pts = opendir("/dev/pts")) {
    while (dirent* entry = readdir(pts)) {
      if (!AllDigits(entry->d_name)) continue;
      std::string path = std::string("/dev/pts/") + entry->d_name;
      struct stat info;
      if (lstat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) continue;
      TerminalDevice device;
      device.path = path;
      device.owner = info.st_uid;
      by_index[atoi(entry->d_name)] = devices.size();
      by_inode[{info.st_dev, info.st_ino}] = devices.size();
      devices.push_back(device);
    }
    closedir(pts);
  }
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return devices;
  while (dirent* entry = readdir(processes)) {
    if (!AllDigits(entry->d_name)) continue;
    std::string process = std::string("/proc/") + entry->d_name;
    DIR* fds = opendir((process + "/fd").c_str());
    if (fds == nullptr) continue;  // another user's, or gone
    std::string comm;
    bool comm_read = false;
    int sees_our_pts = -1;   // not yet known
    int term_readable = -1;  // likewise
    std::string term;
    while (dirent* fd = readdir(fds)) {
      if (!AllDigits(fd->d_name)) continue;
      std::string link = process + "/fd/" + fd->d_name;
      char target[64];
      ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
      if (length < 0) continue;
      target[length] = '\0';
      if (strcmp(target, "/dev/ptmx") == 0 || strcmp(target, "/dev/pts/ptmx") == 0) {
        if (sees_our_pts < 0) {
          struct stat its_pts;
          sees_our_pts = stat((process + "/root/dev/pts").c_str(), &its_pts) == 0 &&
                         its_pts.st_dev == our_pts.st_dev;
        }
        if (!sees_our_pts) continue;
        auto found = by_index.find(TtyIndexOf(process, fd->d_name));
        if (found == by_index.end()) continue;
        if (!comm_read) {
          comm = CommOf(process);
          comm_read = true;
        }
        if (!comm.empty()) AddOnce(&devices[found->second].holders, comm);
        continue;
      }
      // The terminal a process runs on is its standard input, output or error.
      if (strcmp(fd->d_name, "0") != 0 && strcmp(fd->d_name, "1") != 0 &&
          strcmp(fd->d_name, "2") != 0) {
        continue;
      }
      struct stat info;
      if (stat(link.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) continue;
      size_t device;
      auto pty = by_inode.find({info.st_dev, info.st_ino});
      if (pty != by_inode.end()) {
        device = pty->second;
      } else if (major(info.st_rdev) == kConsoleMajor && minor(info.st_rdev) >= 1 &&
                 minor(info.st_rdev) <= kLastConsole) {
        unsigned number = minor(info.st_rdev);
        auto known = by_console.find(number);
        if (known != by_console.end()) {
          device = known->second;
        } else {
          // The console's own node, which is the one palload opens, must be this device.
          std::string path = "/dev/tty" + std::to_string(number);
          struct stat node;
          if (stat(path.c_str(), &node) != 0 || !S_ISCHR(node.st_mode) ||
              node.st_rdev != info.st_rdev) {
            continue;
          }
          TerminalDevice console;
          console.path = path;
          console.console = true;
          console.owner = node.st_uid;
          device = by_console[number] = devices.size();
          devices.push_back(console);
        }
      } else {
        continue;
      }
      if (term_readable < 0) {
        bool readable;
        term = TermOf(process, &readable);
        term_readable = readable;
      }
      if (term_readable) AddOnce(&devices[device].terms, term);
    }
    closedir(fds);
  }
  closedir(processes);
  // In the order of their numbers, the consoles after the pseudo-terminals.
  std::sort(devices.begin(), devices.end(), [](const TerminalDevice& a, const TerminalDevice& b) {
    if (a.console != b.console) return b.console;
    size_t digits_a = a.path.find_first_of("0123456789");
    size_t digits_b = b.path.find_first_of("0123456789");
    return atoi(a.path.c_str() + digits_a) < atoi(b.path.c_str() + digits_b);
  });
  return devices;
}

}  // namespace palload
