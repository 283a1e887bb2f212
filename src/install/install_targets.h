// What --install does for each terminal: which files of palload's own it writes, which line
// it adds to which file of the terminal's configuration, and how the terminal is told.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "install/config_edit.h"
#include "themes/theme.h"

namespace install {

struct OwnFile {
  std::string path, bytes;
};

// One line added to one file of the user's configuration.
struct Change {
  std::string path;
  std::string line;
  Placement where = Placement::kEnd;
  std::string section;
  // Why the file, as it is now, cannot be changed safely, or empty.
  std::function<std::string(const std::string& bytes, const std::string& path)> check;
};

// A command run once the files are written, and what to say when it did or did not work.
struct Reload {
  std::vector<std::string> argv;
  std::string done, failed;
};

// One key of an INI file's section set, the line it had kept to be put back.
struct KeyChange {
  std::string path, section, key, value;
};

struct Target {
  std::vector<OwnFile> own;
  std::vector<Change> changes;
  std::vector<KeyChange> keys;
  std::vector<Reload> reloads;
  std::vector<Record> records;  // kept for --uninstall beyond the files: "xrdb", "note"
  bool console = false;         // the palette is set now, in the console palload runs in
  // Settings changed outside files (dconf), once the files are written: what was done is
  // said in `report` and recorded for --uninstall; false with why where it could not be.
  std::function<bool(std::vector<Record>* records, std::string* report, std::string* problem)>
      settings;
  std::string after;  // said last: what else the user may do
};

// The terminal palload runs in, by its name for --install, or empty where it cannot be told.
std::string DetectTerminal();
bool IsKnownTerminal(const char* name);
std::string TerminalNames();  // "kitty, alacritty, .. and console"

// Where palload keeps what it installed, and the one terminal it installed for, or empty.
std::string StateFolder();
std::string OnlyInstalled();

// What installing `theme` for `terminal` takes; false with why where it cannot be done.
bool PlanTarget(const std::string& terminal, const themes::Theme& theme, bool six_bits,
                Target* target, std::string* problem);

// The target's reloads run; what each one did, to report.
std::vector<std::string> RunReloads(const Target& target);
// What the reloads changed outside the files taken back, as the records say.
std::vector<std::string> UndoReloads(const std::vector<Record>& records);

}  // namespace install
