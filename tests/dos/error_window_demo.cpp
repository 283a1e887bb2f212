#include "dos/error_window_demo.h"

#include "core/messages.h"
#include "kit/program.h"
#include "kit/screen.h"

int ErrorWindowDemo() {
  KitInit();
  HideCursor();
  SetBlinkMode(0);
  // Every cell different from its neighbours, so a cell given back wrong shows.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      FillAt(1, static_cast<char>('A' + (row + column) % 26), row, column,
             static_cast<uint8_t>((row * 7 + column) & 0xFF));
    }
  }
  ErrorWindow(ShortStr(" Unable to open ") + "NOFILE.PAL");
  return kErrorWindowDemoResult;
}
