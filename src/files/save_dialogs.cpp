#include "files/save_dialogs.h"

#include "core/messages.h"
#include "kit/ask.h"
#include "kit/file_picker.h"
#include "kit/files.h"
#include "kit/line_editor.h"
#include "kit/pick_list.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/windows.h"

ShortStr file_name;

namespace {

// Attribute bit 7 is a bright background while the editor runs.
constexpr uint8_t kQuestionAttr = 0xF0;  // black on bright white

constexpr int kBaseNameLength = 8;

// Items black, frame and header blue on bright white, highlight bright white on black; the
// last two are for directories, which this list never shows.
const PickColors kPickerColors = {0xF0, 0xF1, 0xF1, 0x0F, 0xF9, 0xF9};

// A name that ends in a directory or a drive ("SUB/", "A:") has no base name for a file.
bool HasBaseName(const ShortStr& name) {
  if (name.Empty()) return false;
  uint8_t last = name[name.Length() - 1];
  return last != '/' && last != '\\' && last != ':';
}

}  // namespace

bool SaveNameDialog(const ShortStr& extension) {
  ShortStr name;
  WinHandle window;
  OpenLineDialog(window, 41, kBaseNameLength, " Save Palette ");
  WriteAt(extension, 19, 33, kLineDialogAttr);
  bool escaped;
  EditLine("File Name: ", 19, 14, kBaseNameLength, kLineDialogAttr, kLineDialogFieldAttr,
           kLineDialogFieldAttr, escaped, name);
  if (!name.Empty()) {
    name = Trim(name);
    // The extension is the command's own, whatever was typed from the first "." on.
    for (int i = 0; i < name.Length(); ++i) {
      if (name[i] == '.') {
        name.Truncate(i);
        break;
      }
    }
    file_name = name + extension;
  }
  bool given = !escaped && HasBaseName(name);
  WinClose(window);
  return given;
}

bool LoadPicker(ShortStr& name) {
  SetFrameStyle(2);
  PickWrapAlways = true;
  PickLetterJump = true;
  PickFileDetails = true;
  int code = PickFile("*.PAL", 0, 30, 5, 22, 1, kPickerColors, name);
  if (code != kPickFileDone) NoPaletteFilesWindow();
  return code == kPickFileDone && !name.Empty();
}

bool ConfirmOverwrite(const ShortStr& name) { return !FileExists(name) || AskOverwrite(name); }

bool AskOverwrite(const ShortStr& name) {
  SetFrameStyle(2);
  Beep(2);
  ShortStr question = ShortStr("File ") + name + " already exists, Overwrite it? (Y/N): ";
  WinHandle window;
  if (!WinOpen(window, 10, 11, 69, 15, true, true, true, kQuestionAttr, kQuestionAttr,
               kQuestionAttr, "")) {
    FatalExit();
  }
  bool yes = AskYesNo(question, 13, 12, kQuestionAttr, 0);
  WinClose(window);
  return yes;
}
