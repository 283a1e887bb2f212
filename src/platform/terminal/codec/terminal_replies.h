// Reads a terminal's answers to the questions asked at start: its palette, its modes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "platform/model/colors.h"

namespace term {

// Fed the bytes that come back after palette queries fenced by a Primary Device Attributes
// request (a terminal answers in order, so the fence's answer says that every palette answer
// it was going to give has come); collects `ESC ] 4 ; n ; rgb:r/g/b` replies
// (1 to 4 hex digits a component, ended by BEL, ST or a bare ESC) and DECRQM's mode reports
// `ESC [ ? mode ; value $ y` until the fence's reply `ESC [ ? ... c`. Anything else (a key
// typed meanwhile) is dropped.
class TerminalReplies {
 public:
  void Feed(const uint8_t* bytes, size_t count);
  bool FenceSeen() const { return fence_seen_; }
  // Whether slot 0..15 was answered, and with what: as the terminal has it, and as the
  // nearest DAC colour.
  bool Answered(int slot) const { return answered_[slot]; }
  platform::Rgb8 Exact(int slot) const { return colors_[slot]; }
  platform::Rgb6 Color(int slot) const { return platform::ToRgb6(colors_[slot]); }
  // The fewest hex digits a component of slot 0..15's answer had: the terminal's precision.
  int Digits(int slot) const { return digits_[slot]; }
  // An answer that named no slot, as tmux 3.3 gives for the slots set in its pane.
  bool AnsweredUnnamed() const { return unnamed_answered_; }
  platform::Rgb8 Unnamed() const { return unnamed_color_; }
  // The answers to OSC 10, 11 and 12: its own text, background and cursor colours, 0..2.
  bool AnsweredDefault(int which) const { return default_answered_[which]; }
  platform::Rgb8 Default(int which) const { return default_colors_[which]; }
  // What the terminal reported of DEC private mode `mode`: 0 not recognised, 1 set, 2 reset,
  // 3 permanently set, 4 permanently reset; -1 when it did not answer.
  int ModeReport(int mode) const;

 private:
  enum class State { kGround, kEscape, kOsc, kOscEscape, kCsi };
  void Byte(uint8_t byte);
  void FinishOsc();
  void FinishModeReport();

  State state_ = State::kGround;
  char sequence_[64];
  size_t sequence_length_ = 0;
  bool fence_seen_ = false;
  bool answered_[16] = {};
  platform::Rgb8 colors_[16] = {};
  int digits_[16] = {};
  bool default_answered_[3] = {};
  platform::Rgb8 default_colors_[3] = {};
  bool unnamed_answered_ = false;
  platform::Rgb8 unnamed_color_ = {};
  struct ModeReported {
    int mode, value;
  };
  ModeReported modes_[4];
  int modes_reported_ = 0;
};

}  // namespace term
