// paledit on Linux: the editor on the terminal platform, which opens a terminal theme named
// on the command line as the palette file of its colours.
#include "platform/terminal/terminal_program.h"
#include "themes/startup_theme.h"

int main(int argc, char** argv) {
  return term::RunProgramOnTerminal(argc, argv, themes::ThemeAsPaletteFile);
}
