#include "files/theme_back.h"

#include "core/messages.h"
#include "kit/far_data.h"

void (*theme_writer)() = nullptr;
void (*palette_installer)() = nullptr;

namespace {

// What the DOS program says instead, out of its segment.
constexpr int kSaidLength = 58;  // the error window's inside
PALEDIT_FAR_DATA const char kNoTheme[kSaidLength] =
    " No theme to write back: paledit was not started on one ";
PALEDIT_FAR_DATA const char kNoInstall[kSaidLength] =
    " No install on DOS: F3's .COM file sets the palette ";

// One way for both keys, so that the DOS program pays for each only its message.
void DoOrSay(void (*action)(), const char* missing) {
  if (action != nullptr) {
    action();
  } else {
    char said[kSaidLength];
    ReadFarData(missing, said, sizeof said);
    ErrorWindow(said);
  }
}

}  // namespace

void WriteThemeBack() { DoOrSay(theme_writer, kNoTheme); }

void InstallPalette() { DoOrSay(palette_installer, kNoInstall); }
