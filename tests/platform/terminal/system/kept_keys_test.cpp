// Which terminal keeps which keys: found by its program's name, else by the environment it
// gives the programs it runs.
#include "platform/terminal/system/kept_keys.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

using term::KeepingTerminal;

TEST(KeptKeys, TheTerminalByItsProgramElseByItsEnvironment) {
  struct Case {
    const char* program_name;
    const char* variable;  // set to `value` for the case alone
    const char* value;
    KeepingTerminal found;
  };
  const Case cases[] = {
      {"xfce4-terminal", nullptr, nullptr, KeepingTerminal::kXfce4Terminal},
      {"lxterminal", nullptr, nullptr, KeepingTerminal::kLxterminal},
      {"terminology", nullptr, nullptr, KeepingTerminal::kTerminology},
      {"gnome-terminal-", nullptr, nullptr, KeepingTerminal::kGnomeTerminal},
      {"terminator", nullptr, nullptr, KeepingTerminal::kTerminator},
      {"bash", "TERMINATOR_UUID", "urn:uuid:5d5c3cb4-9b1e-4c36-a1c6-3f2b3e1a7a10",
       KeepingTerminal::kTerminator},
      // They keep none of our keys.
      {"sakura", nullptr, nullptr, KeepingTerminal::kNone},
      {"konsole", nullptr, nullptr, KeepingTerminal::kNone},
      {"xterm", nullptr, nullptr, KeepingTerminal::kNone},
      {nullptr, nullptr, nullptr, KeepingTerminal::kNone},
      {"sshd", "TERMINOLOGY", "1", KeepingTerminal::kTerminology},
      {"tmux: server", "GNOME_TERMINAL_SCREEN", "/org/gnome/Terminal/screen/1",
       KeepingTerminal::kGnomeTerminal},
      // The program's name goes first: xfce4-terminal started from gnome-terminal inherits
      // its variable.
      {"xfce4-terminal", "GNOME_TERMINAL_SCREEN", "/org/gnome/Terminal/screen/1",
       KeepingTerminal::kXfce4Terminal},
      // Any VTE terminal sets VTE_VERSION: it names none of them.
      {nullptr, "VTE_VERSION", "7006", KeepingTerminal::kNone},
  };
  unsetenv("TERMINOLOGY");
  unsetenv("GNOME_TERMINAL_SCREEN");
  unsetenv("TERMINATOR_UUID");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program_name ? c.program_name : "no program");
    if (c.variable) setenv(c.variable, c.value, 1);
    EXPECT_EQ(term::KeepingTerminalOf(c.program_name), c.found);
    if (c.variable) unsetenv(c.variable);
  }
}

TEST(KeptKeys, EachTerminalKeepsTheKeysItWasSeenToKeep) {
  struct Case {
    KeepingTerminal terminal;
    uint8_t scan_code;
    bool kept;
  };
  const uint8_t kF1 = 0x3B, kF10 = 0x44, kAltE = 0x12, kAltG = 0x22, kAltH = 0x23, kAltL = 0x26,
                kAltV = 0x2F;
  const Case cases[] = {
      {KeepingTerminal::kXfce4Terminal, kF1, true},
      {KeepingTerminal::kXfce4Terminal, kF10, true},
      {KeepingTerminal::kXfce4Terminal, kAltH, true},
      {KeepingTerminal::kXfce4Terminal, kAltE, true},
      {KeepingTerminal::kXfce4Terminal, kAltV, true},
      {KeepingTerminal::kXfce4Terminal, kAltG, false},
      {KeepingTerminal::kLxterminal, kF10, true},
      {KeepingTerminal::kLxterminal, kAltE, true},
      {KeepingTerminal::kLxterminal, kAltH, true},
      {KeepingTerminal::kLxterminal, kF1, false},
      {KeepingTerminal::kTerminology, kAltG, true},
      {KeepingTerminal::kTerminology, kF10, false},
      {KeepingTerminal::kGnomeTerminal, kF10, true},
      {KeepingTerminal::kGnomeTerminal, kF1, false},
      {KeepingTerminal::kTerminator, kF1, true},
      {KeepingTerminal::kTerminator, kAltL, true},
      {KeepingTerminal::kTerminator, kF10, false},
      {KeepingTerminal::kNone, kF10, false},
      {KeepingTerminal::kNone, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(term::KeptBy(c.terminal, c.scan_code), c.kept)
        << static_cast<int>(c.terminal) << " " << std::hex << int{c.scan_code};
  }
}

}  // namespace
