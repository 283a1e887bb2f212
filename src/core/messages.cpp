#include "core/messages.h"

#include "kit/clock.h"
#include "kit/keyboard.h"
#include "kit/line_editor.h"
#include "kit/mouse.h"
#include "kit/program.h"
#include "kit/screen.h"
#include "kit/tones.h"
#include "kit/windows.h"

namespace {

const FrameSet* const kFrameStyles[3] = {&single_line_frame, &double_rule_frame,
                                         &double_line_frame};

struct ToneSpec {
  uint16_t hertz;
  uint16_t milliseconds;
};
const ToneSpec kTones[3] = {{1000, 100}, {500, 100}, {200, 200}};

constexpr uint8_t kErrorAttr = 0x4F;     // bright white on red
constexpr uint8_t kNotFoundAttr = 0x70;  // black on light grey
constexpr int kErrorInsideWidth = 58;    // columns 11..68

// Attribute bit 7 is a bright background while the editor runs.
constexpr uint8_t kLineDialogLitAttr = 0x3B;  // light cyan on cyan: the lit left and bottom
constexpr uint8_t kLightShade = 0xB0;         // ░, in the field's empty cells
constexpr int kLineDialogLeft = 9, kLineDialogTop = 17, kLineDialogBottom = 21;

}  // namespace

void SetFrameStyle(int16_t style) {
  if (style < 1 || style > 3) return;
  const FrameSet& f = *kFrameStyles[style - 1];
  UseFrameChars(f.vertical, f.horizontal, f.lower_right, f.upper_right, f.lower_left,
                f.upper_left);
}

void Beep(uint8_t tone) {
  if (tone < 1 || tone > 3) return;
  Tone(kTones[tone - 1].hertz);
  Pause(kTones[tone - 1].milliseconds);
  ToneOff();
}

void WaitAnyKey() { WaitPageKey(); }

void ErrorWindow(const ShortStr& message) {
  ShortStr text = message;
  // A long path would overrun the frame; its end names the file, so that is what stays.
  if (text.Length() > kErrorInsideWidth) {
    text = text.Substring(text.Length() - kErrorInsideWidth, kErrorInsideWidth);
  }
  SetFrameStyle(2);
  WinHandle window;
  if (!WinOpen(window, 10, 10, 69, 14, true, true, true, kErrorAttr, kErrorAttr, kErrorAttr,
               " ERROR ")) {
    FatalExit();
  }
  WriteCentered(text, 2, kErrorAttr);
  Beep(3);
  WaitAnyKey();
  WinClose(window);
  FlushKeyboard();
}

void NoticeWindow(const char* message) {
  SetFrameStyle(1);
  // Centred on the message, four blanks either side inside the frame.
  int length = ShortStr(message).Length();
  int left = 39 - (length + 9) / 2;
  WinHandle window;
  if (!WinOpen(window, left, 12, left + length + 8, 16, true, true, true,
               kNotFoundAttr, kNotFoundAttr, kNotFoundAttr, "")) {
    FatalExit();
  }
  WriteInWin(message, 2, 4, kNotFoundAttr);
  Beep(3);
  WaitAnyKey();
  WinClose(window);
  FlushKeyboard();
}

void NoPaletteFilesWindow() { NoticeWindow("Palette files not found."); }

void OpenLineDialog(WinHandle& window, int right, int field_width, const ShortStr& header) {
  SetFrameStyle(1);
  EditForceUpper = true;
  EditTrimResult = true;
  EditInsertMode = false;
  EditFieldWidth = field_width;
  EditPastEnd = false;
  EditFillChar = kLightShade;
  if (!WinOpen(window, kLineDialogLeft, kLineDialogTop, right, kLineDialogBottom, true, true,
               true, kLineDialogAttr, kLineDialogAttr, kLineDialogAttr, header)) {
    FatalExit();
  }
  // Light from the lower left: the bottom line up to the last corner, the left side and its
  // upper corner.
  SetAttrAt(right - kLineDialogLeft, kLineDialogBottom, kLineDialogLeft, kLineDialogLitAttr);
  for (int row = kLineDialogTop; row < kLineDialogBottom; ++row) {
    SetAttrAt(1, row, kLineDialogLeft, kLineDialogLitAttr);
  }
  NormalCursor();
}

void FatalExit() {
  SetBlinkMode(1);
  SetTextWindow(1, 1, 80, 25);
  ClearWindow();
  NormalCursor();
  WriteConsole("Insufficient Memory - Program terminated.\r\n");
  // A program that could not go on says so to its caller, too.
  ExitProgram(1);
}
