// Disk files through DOS, int 21h. Every call reports failure with the carry flag (AX then
// holds the error code). Paths and buffers are offsets in the program's one segment, which
// DS and ES both hold.
#include "platform/disk.h"

namespace {

constexpr uint16_t kFileNotFound = 2;  // int 21h error code

uint16_t Offset(const void* address) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(address));
}

// The Disk Transfer Area of a directory search: DOS keeps its own place in the first 21
// bytes, and fills in the rest for each entry found.
struct Dta {
  uint8_t search_state[21];
  uint8_t attributes;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];  // "NAME.EXT", NUL-terminated, in capitals
} __attribute__((packed));
static_assert(sizeof(Dta) == 43, "the DTA as DOS lays it out");
Dta dta;

// int 21h AH=1Ah. DOS starts a program with its DTA over the command line in the PSP; the
// search gets a place of its own, which FindNext then goes on using.
void UseDta() {
  uint16_t ax = 0x1A00;
  asm volatile("int $0x21" : "+a"(ax) : "d"(Offset(&dta)) : "memory");
}

bool TakeEntry(bool failed, platform::DirEntry* entry) {
  if (failed) return false;
  int i = 0;
  for (; i < 12 && dta.name[i] != '\0'; ++i) entry->name[i] = dta.name[i];
  entry->name[i] = '\0';
  entry->size = dta.size;
  entry->date = dta.date;
  entry->time = dta.time;
  entry->attributes = dta.attributes;
  return true;
}

// int 21h AX=4300h: the attributes of a file, or a DOS error code with `failed` set.
uint16_t GetAttributes(const char* path, bool* failed) {
  uint16_t ax = 0x4300;
  uint16_t cx = 0;
  asm volatile("int $0x21"
               : "+a"(ax), "+c"(cx), "=@ccc"(*failed)
               : "d"(Offset(path))
               : "memory");
  return *failed ? ax : cx;
}

// int 21h AH=41h.
bool DeleteFile(const char* path) {
  uint16_t ax = 0x4100;
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(Offset(path)) : "memory");
  return !failed;
}

// The replacement being written, one at a time. DOS makes its name up (AH=5Ah) in the
// target's folder; paths are as long as DOS takes them, with room for the made-up name.
struct Replacement {
  bool pending;
  platform::FileHandle handle;
  char target[80];
  char written[80 + 2 + 13];  // the target's folder, perhaps ".\\", and the made-up name
};
Replacement replacement;

// Puts the complete file `written` in the place of `target`. DOS cannot rename over a file:
// the target goes first, once the written file is known to be there, and should the rename
// fail after that, the written file stays, the one copy left. The target's hidden and system
// bits carry over. Anywhere else `written` is gone afterwards.
bool TakePlace(const char* written, const char* target) {
  bool missing;
  GetAttributes(written, &missing);
  if (missing) return false;
  uint16_t attributes = GetAttributes(target, &missing);
  if ((missing && attributes != kFileNotFound) || (!missing && !DeleteFile(target))) {
    DeleteFile(written);
    return false;
  }
  uint16_t ax = 0x5600;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "d"(Offset(written)), "D"(Offset(target))
               : "memory");
  if (failed) {
    if (missing) DeleteFile(written);
    return false;
  }
  if (!missing && (attributes & 0x06) != 0) {
    ax = 0x4301;
    asm volatile("int $0x21"
                 : "+a"(ax)
                 : "c"(attributes & 0x27), "d"(Offset(target))
                 : "memory", "cc");
  }
  return true;
}

// int 21h AH=3Fh (read) or AH=40h (write): the bytes moved, or -1 when DOS says no.
int32_t MoveBytes(uint16_t function, platform::FileHandle file, void* buffer, uint16_t count) {
  uint16_t ax = function;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(file), "c"(count), "d"(Offset(buffer))
               : "memory");
  return failed ? -1 : ax;
}

}  // namespace

namespace platform {

FileHandle OpenFile(const char* path, uint8_t access) {
  uint16_t ax = static_cast<uint16_t>(0x3D00 | access);
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(Offset(path)) : "memory");
  return failed ? kNoFile : static_cast<FileHandle>(ax);
}

int32_t ReadFile(FileHandle file, void* buffer, uint16_t count) {
  return MoveBytes(0x3F00, file, buffer, count);
}

// A full disk: DOS writes what fits and returns the smaller count without an error.
int32_t WriteFile(FileHandle file, const void* buffer, uint16_t count) {
  // With CX = 0 this function truncates the file at its position instead of writing nothing.
  if (count == 0) return 0;
  return MoveBytes(0x4000, file, const_cast<void*>(buffer), count);
}

bool CloseFile(FileHandle file) {
  uint16_t ax = 0x3E00;
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "b"(file) : "memory");
  return !failed;
}

FileHandle CreateReplacement(const char* path) {
  if (replacement.pending) return kNoFile;
  uint16_t length = 0;
  while (path[length] != '\0') ++length;
  // The made-up name is the folder's and eight letters.
  if (length >= sizeof replacement.target ||
      length + 2u + 13u > sizeof replacement.written) {
    return kNoFile;
  }
  // A read-only file, a directory or a label is not replaced, nor is a file on a drive or in
  // a directory that is not there.
  bool missing;
  uint16_t attributes = GetAttributes(path, &missing);
  if (missing ? attributes != kFileNotFound : (attributes & 0x19) != 0) return kNoFile;
  uint16_t folder = length;
  while (folder > 0 && path[folder - 1] != '\\' && path[folder - 1] != '/' &&
         path[folder - 1] != ':') {
    --folder;
  }
  for (uint16_t i = 0; i < folder; ++i) replacement.written[i] = path[i];
  // AH=5Ah takes a folder that ends in a separator, and DOSBox reads a bare drive or an empty
  // path as the root: the current directory is named as such.
  if (folder == 0 || path[folder - 1] == ':') {
    replacement.written[folder++] = '.';
    replacement.written[folder++] = '\\';
  }
  replacement.written[folder] = '\0';
  uint16_t ax = 0x5A00;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "c"(0), "d"(Offset(replacement.written))
               : "memory");
  if (failed) return kNoFile;
  for (uint16_t i = 0; i <= length; ++i) replacement.target[i] = path[i];
  replacement.handle = static_cast<FileHandle>(ax);
  replacement.pending = true;
  return replacement.handle;
}

bool CommitReplacement(FileHandle file) {
  if (!replacement.pending || file != replacement.handle) return false;
  replacement.pending = false;
  if (!CloseFile(file)) {
    DeleteFile(replacement.written);
    return false;
  }
  return TakePlace(replacement.written, replacement.target);
}

void DiscardReplacement(FileHandle file) {
  if (!replacement.pending || file != replacement.handle) return;
  replacement.pending = false;
  CloseFile(file);
  DeleteFile(replacement.written);
}

bool FindFirst(const char* mask, uint8_t attributes, DirEntry* entry) {
  UseDta();
  uint16_t ax = 0x4E00;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "c"(attributes), "d"(Offset(mask))
               : "memory");
  return TakeEntry(failed, entry);
}

bool FindNext(DirEntry* entry) {
  uint16_t ax = 0x4F00;
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : : "memory");
  return TakeEntry(failed, entry);
}

// "C:\" and the directory AH=47h gives (without drive or leading backslash, at most 64
// bytes), then the separator.
bool CurrentDirectory(char* path, uint16_t size) {
  char directory[64];
  uint16_t ax = 0x1900;
  asm volatile("int $0x21" : "+a"(ax) : : "memory");
  char drive = static_cast<char>('A' + (ax & 0xFF));
  ax = 0x4700;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "d"(0), "S"(Offset(directory))
               : "memory");
  if (failed) return false;
  uint16_t length = 0;
  while (length < sizeof directory && directory[length] != '\0') ++length;
  // Drive, colon, backslash, the directory, a backslash after it unless it is the root, NUL.
  if (3u + length + (length > 0 ? 1 : 0) + 1 > size) return false;
  uint16_t at = 0;
  path[at++] = drive;
  path[at++] = ':';
  path[at++] = '\\';
  for (uint16_t i = 0; i < length; ++i) {
    char c = directory[i];
    path[at++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  if (length > 0) path[at++] = '\\';
  path[at] = '\0';
  return true;
}

// A .COM program takes no arguments.
const char* StartupFile() { return nullptr; }

}  // namespace platform
