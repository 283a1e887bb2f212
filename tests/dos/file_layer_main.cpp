// FILETEST.COM: the DOS file layer under DOSBox. It works on the files the test put in its
// folder and writes what each call gave back on the screen, one line each, for the test to
// read from the dump; the files it leaves are read back on the host.
//
//   W <bytes written> <bytes of an empty write> <closed>   NEW.PAL, 48 bytes 00h..2Fh
//   R <bytes read> <bytes read at the end> <same bytes>     NEW.PAL read back
//   M <open of a missing file failed>
//   F <name> <size> <date> <time> <attributes>              each *.PAL, attributes 0
//   D <name> <attributes>                                   each directory, *.* with 10h
//   X <replaced> <over a missing target> <from a missing file>
//   N <new file made> <refused over A.PAL> <plain A.PAL> <plain missing file>
//   E <deleted> <deleted again>
//   C <current directory>                                   at the root, then in SUB
//   P <code> <name>                                         PickFile, details on
// Numbers are decimal; the date and time are four hex digits; 1 is true and 0 false.
#include "kit/file_picker.h"
#include "kit/program.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace {

int row = 1;

void Report(const ShortStr& line) { WriteAt(line, row++, 1, 0x07); }

ShortStr Bit(bool value) { return value ? " 1" : " 0"; }
ShortStr Number(int32_t value) { return " " + LongToStr(value); }
ShortStr Word(uint16_t value) { return " " + HexByte(value >> 8) + HexByte(value & 0xFF); }

// int 21h AH=3Bh: not part of the programs' file layer, which never changes directory.
void ChangeDirectory(const char* path) {
  uint16_t ax = 0x3B00;
  asm volatile("int $0x21"
               : "+a"(ax)
               : "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(path)))
               : "memory", "cc");
}

void WriteAndReadBack() {
  uint8_t bytes[48];
  for (int i = 0; i < 48; ++i) bytes[i] = static_cast<uint8_t>(i);
  platform::FileHandle file = platform::CreateFile("NEW.PAL");
  int32_t written = platform::WriteFile(file, bytes, 48);
  bool closed = platform::CloseFile(file);
  // An empty write must not cut the file (with CX = 0, DOS's write truncates it there).
  file = platform::OpenFile("NEW.PAL", platform::kOpenReadWrite);
  int32_t empty = platform::WriteFile(file, bytes, 0);
  platform::CloseFile(file);
  Report("W" + Number(written) + Number(empty) + Bit(closed));

  uint8_t back[64];
  file = platform::OpenFile("NEW.PAL", platform::kOpenRead);
  int32_t read = platform::ReadFile(file, back, sizeof back);
  int32_t at_end = platform::ReadFile(file, back + 48, sizeof back - 48);
  bool same = true;
  for (int i = 0; i < 48; ++i) same = same && back[i] == bytes[i];
  platform::CloseFile(file);
  Report("R" + Number(read) + Number(at_end) + Bit(same));
  Report("M" + Bit(platform::OpenFile("MISSING.PAL", platform::kOpenRead) == platform::kNoFile));
}

void Search() {
  platform::DirEntry entry;
  for (bool more = platform::FindFirst("*.PAL", 0, &entry); more;
       more = platform::FindNext(&entry)) {
    Report("F " + ShortStr(entry.name) + Number(static_cast<int32_t>(entry.size)) +
           Word(entry.date) + Word(entry.time) + Number(entry.attributes));
  }
  for (bool more = platform::FindFirst("*.*", 0x10, &entry); more;
       more = platform::FindNext(&entry)) {
    if (entry.attributes & 0x10) Report("D " + ShortStr(entry.name) + Number(entry.attributes));
  }
}

void ReplaceAndDelete() {
  platform::FileHandle file = platform::CreateFile("FRESH.NEW");
  platform::WriteFile(file, "fresh", 5);
  platform::CloseFile(file);
  bool replaced = platform::ReplaceFile("NEW.PAL", "A.PAL");
  bool fresh = platform::ReplaceFile("FRESH.NEW", "FRESH.PAL");
  bool missing = platform::ReplaceFile("NONE.NEW", "B.PAL");
  Report("X" + Bit(replaced) + Bit(fresh) + Bit(missing));
  file = platform::CreateNewFile("ONLY.NEW");
  bool made = file != platform::kNoFile && platform::WriteFile(file, "only", 4) == 4 &&
              platform::CloseFile(file);
  Report("N" + Bit(made) + Bit(platform::CreateNewFile("A.PAL") == platform::kNoFile) +
         Bit(platform::IsPlainFile("A.PAL")) + Bit(platform::IsPlainFile("NONE.NEW")));
  bool deleted = platform::DeleteFile("C.TXT");
  Report("E" + Bit(deleted) + Bit(platform::DeleteFile("C.TXT")));
}

void CurrentDirectories() {
  char path[256];
  Report("C " + ShortStr(platform::CurrentDirectory(path, sizeof path) ? path : "?"));
  ChangeDirectory("SUB");
  Report("C " + ShortStr(platform::CurrentDirectory(path, sizeof path) ? path : "?"));
  // DOS keeps the current directory after the program ends; RUNKEYS.COM writes its dump there.
  ChangeDirectory("\\");
}

void Picker() {
  PickFileDetails = true;
  ShortStr name;
  int code = PickFile("*.PAL", 0, 30, 5, 22, 1, PickColors{0xF0, 0xF1, 0xF1, 0x0F, 0xF9, 0xF9},
                      name);
  Report("P" + Number(code) + " " + name);
}

}  // namespace

int ProgramMain() {
  KitInit();
  ClearWindow();
  WriteAndReadBack();
  Search();
  ReplaceAndDelete();
  CurrentDirectories();
  Picker();
  return 0;
}
