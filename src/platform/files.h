// Disk files, as DOS gives them through int 21h: handles, whole-path names, and a directory
// search. Paths are NUL-terminated code-page-437 strings, relative to the current directory
// unless they say otherwise. No call waits for the user or shows anything.
//
// Compiled into the 16-bit DOS program too: only <stdint.h> and <stddef.h>.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace platform {

using FileHandle = int16_t;
constexpr FileHandle kNoFile = -1;

// int 21h AH=3Ch (CX=0): creates the file, or truncates the one that is there.
FileHandle CreateFile(const char* path);
// int 21h AH=5Bh (CX=0): creates the file only when no file of that name is there yet.
FileHandle CreateNewFile(const char* path);
// Whether `path` names a file whose only name this is: one that ReplaceFile can put a new
// file in the place of without leaving another name (a link) on the old contents. True on
// DOS for any file that is there, as DOS has no links.
bool IsPlainFile(const char* path);
// int 21h AH=3Dh: AL=0 read only, AL=2 read and write.
constexpr uint8_t kOpenRead = 0;
constexpr uint8_t kOpenReadWrite = 2;
FileHandle OpenFile(const char* path, uint8_t access);
// int 21h AH=3Fh / AH=40h: the number of bytes moved, or -1 on an error. A full disk shows
// as fewer bytes written than asked, as DOS reports it.
int32_t ReadFile(FileHandle file, void* buffer, uint16_t count);
int32_t WriteFile(FileHandle file, const void* buffer, uint16_t count);
// int 21h AH=3Eh: false when the data could not be put on the disk.
bool CloseFile(FileHandle file);
// int 21h AH=41h.
bool DeleteFile(const char* path);
// Puts the complete file `written` in the place of `target`, which may exist: at once
// (rename over it) where the system can, else by deleting `target` and renaming
// `written` (int 21h AH=41h, AH=56h). An existing target's permissions carry over.
bool ReplaceFile(const char* written, const char* target);

// One directory entry, as the DOS search reports it in the DTA.
struct DirEntry {
  char name[256];     // as it is on disk; 8.3 on DOS
  uint32_t size;      // bytes
  uint16_t date;      // DOS format: (year - 1980) << 9 | month << 5 | day
  uint16_t time;      // DOS format: hours << 11 | minutes << 5 | seconds / 2
  uint8_t attributes; // DOS attribute bits: 01h read-only, 10h a directory
};
// int 21h AH=4Eh / AH=4Fh: the entries of the current directory that match `mask` (for
// example "*.PAL", without regard to case), ordinary files only when `attributes` is 0;
// directories too when it has bit 10h. Hidden files are left out (elsewhere than on DOS:
// names that begin with "."). False when there is no (further) entry.
bool FindFirst(const char* mask, uint8_t attributes, DirEntry* entry);
bool FindNext(DirEntry* entry);

// The current drive and directory, ending in the separator that a name in it follows:
// "C:\PAL\" in capitals on DOS (int 21h AH=19h, AH=47h), "/home/me/" elsewhere. False
// when it does not fit `size` bytes with its NUL.
bool CurrentDirectory(char* path, uint16_t size);

// The palette file that the command line names, to be loaded at start-up as a picked one is;
// nullptr when there is none, as always on DOS.
const char* StartupFile();

}  // namespace platform
