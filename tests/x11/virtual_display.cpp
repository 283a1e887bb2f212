#include "x11/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

VirtualDisplay::VirtualDisplay(const char* screen) {
  int number[2];
  if (pipe(number) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(number[0]);
    int null_device = open("/dev/null", O_RDWR);
    dup2(null_device, 1);
    dup2(null_device, 2);
    std::string fd = std::to_string(number[1]);
    // -displayfd: Xvfb takes the first free display and writes its number when it is ready.
    execl(XVFB_BINARY, XVFB_BINARY, "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
          screen, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(number[1]);
  std::string digits;
  struct pollfd ready = {number[0], POLLIN, 0};
  char byte;
  while (poll(&ready, 1, 10000) > 0 && read(number[0], &byte, 1) == 1 && byte != '\n') {
    digits += byte;
  }
  close(number[0]);
  if (!digits.empty()) name_ = ":" + digits;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}
