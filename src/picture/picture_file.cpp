#include "picture/picture_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "picture/readers.h"

namespace picture {

namespace {

// PNG's eight-byte signature: its high bit and line ends catch a file mangled as text.
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

// JPEG begins with its start-of-image marker FF D8 and then another marker's FF.
Kind KindOf(const uint8_t* bytes, size_t count) {
  if (count >= sizeof kPngSignature && memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0) {
    return Kind::kPng;
  }
  if (count >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return Kind::kJpeg;
  return Kind::kNone;
}

std::string SizeProblem(const char* kind, uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) {
    return std::string("is a ") + kind + " picture of " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels, which has no colours to take";
  }
  if (width * height > kMaxPixels) {
    return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, " +
           std::to_string(width * height / 1000000) + " megapixels: pictures of up to " +
           std::to_string(kMaxPixels / 1000000) + " megapixels are read";
  }
  return "";
}

namespace {

// Opened without waiting, and only a regular file: a FIFO would wait for a writer.
FILE* OpenPicture(const char* path, std::string* problem) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *problem = std::string("cannot be opened: ") + strerror(errno);
    return nullptr;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    *problem = "is not a regular file";
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    *problem = std::string("cannot be read: ") + strerror(errno);
    close(fd);
  }
  return file;
}

uint32_t BigEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

}  // namespace

bool IsPictureFile(const char* path) {
  std::string problem;
  FILE* file = OpenPicture(path, &problem);
  if (file == nullptr) return false;
  uint8_t head[8];
  size_t got = fread(head, 1, sizeof head, file);
  fclose(file);
  return KindOf(head, got) != Kind::kNone;
}

bool ReadPicture(const char* path, Sample* sample, std::string* problem) {
  FILE* file = OpenPicture(path, problem);
  if (file == nullptr) return false;
  // The signature, then the first chunk, which must be IHDR: its length and name, then the
  // width and the height, four bytes each, most significant first.
  uint8_t head[24];
  size_t got = fread(head, 1, sizeof head, file);
  Kind kind = KindOf(head, got);
  bool read = false;
  Taken taken;
  if (kind == Kind::kNone) {
    *problem = ferror(file) ? std::string("cannot be read: ") + strerror(errno)
                            : "is not a PNG or JPEG picture";
  } else if (kind == Kind::kPng && got < sizeof head) {
    *problem = "ends early: the PNG picture is truncated";
  } else if (kind == Kind::kPng && memcmp(head + 12, "IHDR", 4) != 0) {
    *problem = "is not a readable PNG picture: it does not begin with its header";
  } else if (kind == Kind::kPng &&
             !(*problem = SizeProblem("PNG", BigEndian32(head + 16), BigEndian32(head + 20)))
                  .empty()) {
    // Refused from the header, before the library allocates anything for it.
  } else if (fseek(file, 0, SEEK_SET) != 0) {
    *problem = std::string("cannot be read: ") + strerror(errno);
  } else {
    read = kind == Kind::kPng ? ReadPng(file, &taken, problem) : ReadJpeg(file, &taken, problem);
  }
  fclose(file);
  if (!read) return false;
  sample->width = taken.width;
  sample->height = taken.height;
  // A picture with nothing opaque in it still has colours: those it holds.
  sample->pixels = taken.opaque.empty() ? std::move(taken.transparent) : std::move(taken.opaque);
  return true;
}

}  // namespace picture
