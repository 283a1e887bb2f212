#include "kit/keyboard.h"

#include "kit/screen.h"
#include "platform/platform.h"

namespace {
// The scan code of an extended key, between the two GetKey calls that report it.
uint8_t pending_scan_code;
bool scan_code_pending;
void (*break_handler)() = nullptr;
}  // namespace

void SetBreakHandler(void (*before_break)()) {
  break_handler = before_break;
  platform::SetBeforeEnd(before_break);
}

void ResetKeyboard() { scan_code_pending = false; }
bool ScanCodeHeld() { return scan_code_pending; }

uint8_t GetKey() {
  if (scan_code_pending) {
    scan_code_pending = false;
    return pending_scan_code;
  }
  platform::Keystroke key = platform::ReadKeystroke();
  if (key == platform::kCtrlBreak) {
    if (break_handler != nullptr) break_handler();
    WriteConsole("^C\r\n");
    platform::Exit(255);
  }
  uint8_t character = static_cast<uint8_t>(key & 0xFF);
  if (character == 0) {
    pending_scan_code = static_cast<uint8_t>(key >> 8);
    scan_code_pending = true;
  }
  return character;
}

bool KeyWaiting() { return scan_code_pending || platform::KeystrokeAvailable(); }

void FlushKeyboard() { platform::FlushTypeAhead(); }
