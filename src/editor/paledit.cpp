#include "editor/main_screen.h"
#include "kit/screen.h"
#include "platform/platform.h"

int ProgramMain() {
  KitInit();
  StartEditor();
  MainLoop();
}
