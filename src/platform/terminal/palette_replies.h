// Reads a terminal's answers to the start-up palette queries.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/model/vga_model.h"
#include "platform/terminal/terminal_palette.h"

namespace term {

// Fed the bytes that come back after palette queries fenced by a Primary Device Attributes
// request (a terminal answers in order, so the fence's answer says that every palette answer
// it was going to give has come); collects `ESC ] 4 ; n ; rgb:r/g/b` replies
// (1 to 4 hex digits a component, ended by BEL, ST or a bare ESC) until the fence's reply
// `ESC [ ? ... c`. Anything else (a key typed meanwhile) is dropped.
class PaletteReplies {
 public:
  void Feed(const uint8_t* bytes, size_t count);
  bool FenceSeen() const { return fence_seen_; }
  // Whether slot 0..15 was answered, and with what: as the terminal has it, and as the
  // nearest DAC colour.
  bool Answered(int slot) const { return answered_[slot]; }
  Rgb8 Exact(int slot) const { return colors_[slot]; }
  platform::Rgb6 Color(int slot) const { return ToRgb6(colors_[slot]); }

 private:
  enum class State { kGround, kEscape, kOsc, kOscEscape, kCsi };
  void Byte(uint8_t byte);
  void FinishOsc();

  State state_ = State::kGround;
  char sequence_[64];
  size_t sequence_length_ = 0;
  bool fence_seen_ = false;
  bool answered_[16] = {};
  Rgb8 colors_[16] = {};
};

}  // namespace term
