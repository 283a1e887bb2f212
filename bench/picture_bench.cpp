// Measures palload --from-picture on a 6000 x 4000 photo-like JPEG (24 megapixels, as a
// phone's camera takes them) and the same as a PNG, both made here, and prints the time
// from start to the palette written beside its goal. A measurement, not a test: it never
// fails on a missed goal, only where it cannot run.
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/test_pictures.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

// One run of palload, its output thrown away; -1 where it did not succeed.
double SecondsFor(const std::string& picture) {
  fflush(stdout);  // the child's copy of what is buffered would be printed twice
  Clock::time_point start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    freopen("/dev/null", "w", stdout);
    execl(PALLOAD_BINARY, PALLOAD_BINARY, "--export", "kitty", "--from-picture", picture.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  char pattern[] = "/tmp/picture_bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    perror("picture_bench: a folder of its own");
    return 1;
  }
  const std::string folder = pattern;
  fprintf(stderr, "making a 6000 x 4000 picture...\n");
  picture_test::Image photo = picture_test::Photo(6000, 4000, 2024);
  struct Case {
    const char* what;
    std::string path, bytes;
  };
  std::vector<Case> cases = {
      {"6000 x 4000 JPEG, quality 90", folder + "/photo.jpg", picture_test::JpegBytes(photo, 90)},
      {"6000 x 4000 PNG", folder + "/photo.png", picture_test::PngBytes(photo)},
  };
  printf("palload --from-picture: start to palette written, best and median of %d runs\n\n", kRuns);
  printf("  %-34s %8s %8s %8s   %s\n", "picture", "MB", "best", "median", "goal");
  int status = 0;
  for (const Case& c : cases) {
    picture_test::WriteFile(c.path, c.bytes);
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) times.push_back(SecondsFor(c.path));
    std::sort(times.begin(), times.end());
    if (times.front() < 0) {
      fprintf(stderr, "picture_bench: %s --from-picture %s failed\n", PALLOAD_BINARY,
              c.path.c_str());
      status = 1;
      continue;
    }
    bool jpeg = c.path.find(".jpg") != std::string::npos;
    printf("  %-34s %8.1f %7.3fs %7.3fs   %s\n", c.what, c.bytes.size() / 1e6, times.front(),
           times[kRuns / 2], jpeg ? (times[kRuns / 2] < 1 ? "< 1 s: met" : "< 1 s: MISSED") : "-");
  }
  std::filesystem::remove_all(folder);
  return status;
}
