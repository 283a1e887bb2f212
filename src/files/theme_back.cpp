#include "files/theme_back.h"

#include "core/messages.h"

void (*theme_writer)() = nullptr;
void (*palette_installer)() = nullptr;

namespace {

// One way for both keys, so that the DOS program pays for each only its message.
void DoOrSay(void (*action)(), const char* missing) {
  if (action != nullptr) {
    action();
  } else {
    ErrorWindow(missing);
  }
}

}  // namespace

void WriteThemeBack() {
  DoOrSay(theme_writer, " No theme to write back: paledit was not started on one ");
}

void InstallPalette() { DoOrSay(palette_installer, " No install here: F3's .COM sets it "); }
