#include "editor/main_screen.h"
#include "kit/program.h"

int ProgramMain() {
  KitInit();
  StartEditor();
  LoadStartupFile();
  MainLoop();
}
