#include "kit/program.h"

#include "kit/file_picker.h"
#include "kit/keyboard.h"
#include "kit/line_editor.h"
#include "kit/mouse.h"
#include "kit/pick_list.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/platform.h"

void KitInit() {
  ResetScreen();
  ResetWindows();
  ResetKeyboard();
  ResetMouse();
  ResetPickSettings();
  ResetFilePickerSettings();
  ResetEditSettings();
}

void ExitProgram(uint8_t code) { platform::Exit(code); }
