#include "files/theme_back.h"

#include "core/messages.h"

void (*theme_writer)() = nullptr;

void WriteThemeBack() {
  if (theme_writer != nullptr) {
    theme_writer();
  } else {
    ErrorWindow(" No theme to write back: paledit was not started on one ");
  }
}
