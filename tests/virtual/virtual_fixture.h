// Shared pieces of the tests that run the program on the virtual PC.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/program.h"
#include "kit/screen.h"
#include "kit/short_string.h"
#include "editor/main_screen.h"
#include "platform/virtual/virtual_machine.h"

namespace keys {
using platform::Keystroke;
// An extended key as the BIOS reports it: character 0, the scan code above it.
constexpr Keystroke Extended(uint8_t scan_code) {
  return static_cast<Keystroke>(scan_code << 8);
}
constexpr Keystroke kF1 = Extended(0x3B), kF10 = Extended(0x44), kHome = Extended(0x47),
                    kUp = Extended(0x48), kPgUp = Extended(0x49), kLeft = Extended(0x4B),
                    kRight = Extended(0x4D), kEnd = Extended(0x4F), kDown = Extended(0x50),
                    kPgDn = Extended(0x51), kIns = Extended(0x52), kDel = Extended(0x53),
                    kCtrlLeft = Extended(0x73), kCtrlRight = Extended(0x74);
constexpr Keystroke kEnter = 0x1C0D, kEscape = 0x011B;
constexpr Keystroke Char(char c) { return static_cast<Keystroke>(static_cast<uint8_t>(c)); }
// Each character of `text` as its key.
inline std::vector<Keystroke> Typed(const std::string& text) {
  std::vector<Keystroke> typed;
  for (char c : text) typed.push_back(Char(c));
  return typed;
}
}  // namespace keys

// One key script after another.
inline std::vector<platform::Keystroke> operator+(std::vector<platform::Keystroke> a,
                                                  const std::vector<platform::Keystroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::string Str(const ShortStr& text) {
  return std::string(reinterpret_cast<const char*>(text.Bytes()), text.Length());
}

class VirtualPcTest : public ::testing::Test {
 protected:
  void SetUp() override { virtual_pc::machine().Reset(); }
  virtual_pc::Machine& pc() { return virtual_pc::machine(); }

  // Each key arrives on its own when the program next waits for one.
  void TypeKeys(const std::vector<platform::Keystroke>& typed) {
    for (platform::Keystroke key : typed) pc().arrivals.push_back({key});
  }
  virtual_pc::RunResult RunPaledit(const std::vector<platform::Keystroke>& typed) {
    TypeKeys(typed);
    return virtual_pc::RunProgram();
  }
  // The log from the first call named `from` on.
  std::vector<std::string> CallsFrom(const std::string& from) const {
    std::vector<std::string> tail;
    for (const std::string& call : virtual_pc::machine().calls) {
      if (!tail.empty() || call.rfind(from, 0) == 0) tail.push_back(call);
    }
    return tail;
  }
  std::vector<platform::Cell> Screen() const {
    const virtual_pc::Machine& pc = virtual_pc::machine();
    return std::vector<platform::Cell>(&pc.screen[0][0], &pc.screen[0][0] + 2000);
  }
  // The main screen drawn, then `body` run with `typed` arriving one key at a time.
  virtual_pc::RunResult OverMainScreen(void (*body)(),
                                       const std::vector<platform::Keystroke>& typed) {
    virtual_pc::Run([] {
      KitInit();
      StartEditor();
    });
    main_screen_ = Screen();
    pc().calls.clear();
    TypeKeys(typed);
    return virtual_pc::Run(body);
  }
  bool MainScreenIntact() const { return Screen() == main_screen_; }

  // The log lines that start with any of `prefixes`, in order.
  std::vector<std::string> CallsNamed(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> picked;
    for (const std::string& call : virtual_pc::machine().calls) {
      for (const char* prefix : prefixes) {
        if (call.rfind(prefix, 0) == 0) {
          picked.push_back(call);
          break;
        }
      }
    }
    return picked;
  }

  std::vector<platform::Cell> main_screen_;
};
