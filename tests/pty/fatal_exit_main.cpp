// The terminal program on its fatal way out, reached on purpose: the kit's window memory used
// up by full-screen windows over a screen of its own, then one message more.
#include "core/messages.h"
#include "kit/program.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/terminal/terminal_program.h"

int ProgramMain() {
  KitInit();
  WriteConsole("the program's own screen");
  WinHandle window;
  while (WinOpen(window, 1, 1, 80, 25, true, true, true, 0x1F, 0x1F, 0x1F, "")) {
  }
  ErrorWindow("never shown");
  return 0;
}

// Its screen shows no palette to take up.
void StartPaletteArrived(uint16_t) {}

int main() {
  const term::ProgramUsage usage = {"paledit", "", "", 0};
  return term::RunFullScreen(usage, nullptr);
}
