#include "files/save_file.h"

#include "core/messages.h"
#include "files/save_dialogs.h"
#include "kit/files.h"

namespace {

// The new contents of an existing file wait beside it under this extension until they are
// complete, so that a full disk never costs the user the file they had.
const char* const kPendingExtension = ".$$$";

// `name` with its extension (if any) replaced by kPendingExtension, in the same directory.
ShortStr PendingName(const ShortStr& name) {
  int end = name.Length();
  for (int i = name.Length() - 1; i >= 0; --i) {
    uint8_t c = name[i];
    if (c == '/' || c == '\\' || c == ':') break;
    if (c == '.') {
      end = i;
      break;
    }
  }
  return name.Substring(0, end) + kPendingExtension;
}

bool WriteAll(FileHandle file, const uint8_t* bytes, uint16_t count) {
  bool written = WriteFile(file, bytes, count) == count;
  bool closed = CloseFile(file);
  return written && closed;
}

}  // namespace

void SaveFile(const ShortStr& name, const uint8_t* bytes, uint16_t count,
              const char* create_failure) {
  if (!ConfirmOverwrite(name)) return;
  ShortStr pending = PendingName(name);
  // A file that can be opened for writing is replaced only once its successor is complete.
  // Where that cannot be done, the file is written in place, as DOS writes it: a link would
  // be replaced instead of the file it leads to, a directory that takes no new name would
  // refuse the save altogether, and a file of the pending name is the user's own. Any other
  // name is created in place: when the file is there but cannot be written to, the create
  // fails, as it would for the file itself.
  FileHandle file = kNoFile;
  if (FileExists(name) && IsPlainFile(name)) file = CreateNewFile(pending);
  bool replacing = file != kNoFile;
  const ShortStr& written = replacing ? pending : name;
  if (!replacing) file = CreateFile(name);
  if (file == kNoFile) {
    ErrorWindow(ShortStr(create_failure) + name);
    return;
  }
  if (!WriteAll(file, bytes, count)) {
    // Half a file is worse than none: a cut-off loader program would crash when run. A link
    // stays: deleting it would only lose the way to the file, not the half of it.
    if (replacing || IsPlainFile(written)) DeleteFile(written);
    ErrorWindow(ShortStr(" Unable to write file ") + name);
    return;
  }
  // Where replacing means deleting first, a failed rename may leave the pending file as the
  // only copy: it stays.
  if (replacing && !ReplaceFile(written, name)) {
    ErrorWindow(ShortStr(" Unable to write file ") + name);
  }
}
