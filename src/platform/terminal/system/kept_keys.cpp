#include "platform/terminal/system/kept_keys.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/terminal/system/environment.h"

namespace term {

namespace {

// Scan codes, as the BIOS reports the keys.
constexpr uint8_t kF1 = 0x3B, kF10 = 0x44;
constexpr uint8_t kAltE = 0x12, kAltG = 0x22, kAltH = 0x23, kAltL = 0x26, kAltV = 0x2F;

struct Kept {
  KeepingTerminal terminal;
  const char* program_name;
  uint8_t keys[6];  // of the keys the program has commands on; 0 ends them
};
// xfce4-terminal's menu bar takes Alt-E (Edit), Alt-V (View) and Alt-H (Help), F1 opens its
// manual and F10 its menu; lxterminal's menu bar has Edit and Help and F10 opens it;
// Terminology takes Alt-G (grouped input) for itself; gnome-terminal opens its menu on F10;
// terminator opens its manual on F1 and its layout launcher on Alt-L. Seen arriving as they come:
// every key of ours in sakura, qterminal, Konsole and tilix (they keep F11, tilix F12 too, which we
// leave).
const Kept kKept[] = {
    {KeepingTerminal::kXfce4Terminal, "xfce4-terminal", {kF1, kF10, kAltE, kAltH, kAltV, 0}},
    {KeepingTerminal::kLxterminal, "lxterminal", {kF10, kAltE, kAltH, 0}},
    {KeepingTerminal::kTerminology, "terminology", {kAltG, 0}},
    {KeepingTerminal::kGnomeTerminal, "gnome-terminal-", {kF10, 0}},
    {KeepingTerminal::kTerminator, "terminator", {kF1, kAltL, 0}},
};

// Fields of /proc/<pid>/stat: the name in parentheses, then state, ppid, pgrp, session and
// tty_nr. False where the process is gone.
bool ReadStat(int pid, char* name, size_t name_size, int* parent, int* tty) {
  char path[32];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE* file = fopen(path, "r");
  if (file == nullptr) return false;
  char text[512];
  size_t length = fread(text, 1, sizeof text - 1, file);
  fclose(file);
  text[length] = '\0';
  const char* open = strchr(text, '(');
  const char* close = strrchr(text, ')');
  if (open == nullptr || close == nullptr || close < open) return false;
  size_t name_length = static_cast<size_t>(close - open - 1);
  if (name_length >= name_size) name_length = name_size - 1;
  memcpy(name, open + 1, name_length);
  name[name_length] = '\0';
  char state;
  int group, session;
  return sscanf(close + 1, " %c %d %d %d %d", &state, parent, &group, &session, tty) == 5;
}

}  // namespace

KeepingTerminal KeepingTerminalOf(const char* program_name) {
  for (const Kept& kept : kKept) {
    if (program_name != nullptr && strcmp(program_name, kept.program_name) == 0) {
      return kept.terminal;
    }
  }
  // Terminology names itself; gnome-terminal gives each tab the path of its screen on the
  // session bus, terminator each of its terminals a UUID. xfce4-terminal and lxterminal set
  // nothing of their own (VTE_VERSION is any VTE terminal's). Any of these may be inherited by
  // a terminal started from one: that one's legend then names a second key where the first
  // would do, which still works.
  if (EnvironmentSays("TERMINOLOGY", "1")) return KeepingTerminal::kTerminology;
  if (EnvironmentSays("GNOME_TERMINAL_SCREEN", nullptr)) return KeepingTerminal::kGnomeTerminal;
  if (EnvironmentSays("TERMINATOR_UUID", nullptr)) return KeepingTerminal::kTerminator;
  return KeepingTerminal::kNone;
}

bool FindTerminalProgram(char* name, size_t size) {
  int parent = 0, own_tty = 0, tty = 0;
  if (!ReadStat(getpid(), name, size, &parent, &own_tty)) return false;
  // A shell, sh -c or a wrapper between: they share the program's terminal.
  for (int depth = 0; depth < 32 && parent > 1; ++depth) {
    if (!ReadStat(parent, name, size, &parent, &tty)) break;
    if (tty != own_tty) return true;
  }
  return false;
}

KeepingTerminal FindKeepingTerminal() {
  char name[64];
  return KeepingTerminalOf(FindTerminalProgram(name, sizeof name) ? name : nullptr);
}

bool KeptBy(KeepingTerminal terminal, uint8_t scan_code) {
  for (const Kept& kept : kKept) {
    if (kept.terminal != terminal) continue;
    for (const uint8_t* key = kept.keys; *key != 0; ++key) {
      if (*key == scan_code) return true;
    }
  }
  return false;
}

}  // namespace term
