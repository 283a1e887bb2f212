// The program on a terminal: the terminal platform takes it from its command line to its exit
// status. main() belongs to the binary, which says what else it opens as a palette file.
#pragma once

#include <string>

namespace term {

// The 48 bytes of the palette file that the start-up file at `path` stands for, where that is
// another kind of file that holds a palette (paledit: a terminal theme); false where it is not,
// and the editor reads the file itself, refusals and all.
using StartupFileConverter = bool (*)(const char* path, std::string* palette_file);

// Answers --help and --version, refuses what cannot run, else runs ProgramMain on this
// terminal and ends the process with its exit status. `convert` may be null.
int RunProgramOnTerminal(int argc, char** argv, StartupFileConverter convert);

}  // namespace term
