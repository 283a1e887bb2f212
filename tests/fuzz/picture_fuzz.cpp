// The picture readers fed any bytes, as a file: none may crash, hang or take more than the
// fuzzer's memory, and every picture they read gives a palette whose colours read on its
// background, whatever the picture.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "picture/clusters.h"
#include "picture/oklab.h"
#include "picture/picture_file.h"
#include "picture/roles.h"

namespace {

void Check(bool holds) {
  if (!holds) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A file of the bytes that only this process sees: the readers take a path.
  int memory = memfd_create("picture", MFD_CLOEXEC);
  Check(memory >= 0);
  Check(write(memory, data, size) == static_cast<ssize_t>(size));
  std::string path = "/proc/self/fd/" + std::to_string(memory);
  picture::Sample sample;
  std::string problem;
  if (picture::ReadPicture(path.c_str(), &sample, &problem)) {
    Check(problem.empty() && !sample.pixels.empty());
    Check(sample.pixels.size() <= static_cast<size_t>(picture::kSampleSide) * picture::kSampleSide);
    for (bool light : {false, true}) {
      themes::Theme theme = picture::MakeTheme(picture::FindClusters(sample.pixels), light);
      for (int slot = 1; slot < 16; ++slot) {
        if (slot != 8) {
          Check(picture::ContrastRatio(theme.slots[slot], theme.slots[0]) >=
                picture::kLeastContrast);
        }
      }
    }
  } else {
    Check(!problem.empty());
  }
  close(memory);
  return 0;
}
