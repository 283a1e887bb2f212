#include "platform/terminal/codec/terminal_replies.h"

#include <stdlib.h>
#include <string.h>

namespace term {

namespace {

// One component: 1 to 4 hex digits up to the next '/' or the end, as a fraction of their
// full scale in eight bits; the fewest digits of the components so far into `*fewest`.
bool ParseComponent(const char** text, uint8_t* value, int* fewest) {
  uint32_t number = 0;
  int digits = 0;
  for (const char* p = *text; *p != '\0' && *p != '/'; ++p, ++digits) {
    int digit = (*p >= '0' && *p <= '9')   ? *p - '0'
                : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10
                : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10
                                           : -1;
    if (digit < 0 || digits == 4) return false;
    number = number * 16 + static_cast<uint32_t>(digit);
  }
  if (digits == 0) return false;
  if (digits < *fewest) *fewest = digits;
  uint32_t full_scale = (1u << (4 * digits)) - 1;
  *value = static_cast<uint8_t>((number * 255 + full_scale / 2) / full_scale);
  *text += digits;
  return true;
}

// "<r>/<g>/<b>" and nothing after it; `*digits`: the fewest hex digits of a component.
bool ParseRgb(const char* text, platform::Rgb8* color, int* digits) {
  *digits = 4;
  return ParseComponent(&text, &color->red, digits) && *text++ == '/' &&
         ParseComponent(&text, &color->green, digits) && *text++ == '/' &&
         ParseComponent(&text, &color->blue, digits) && *text == '\0';
}

}  // namespace

void TerminalReplies::Feed(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) Byte(bytes[i]);
}

void TerminalReplies::Byte(uint8_t byte) {
  constexpr uint8_t kEsc = 0x1B;
  constexpr uint8_t kBel = 0x07;
  switch (state_) {
    case State::kGround:
      if (byte == kEsc) state_ = State::kEscape;
      break;
    case State::kEscape:
      sequence_length_ = 0;
      state_ = byte == ']' ? State::kOsc : byte == '[' ? State::kCsi : State::kGround;
      if (byte == kEsc) state_ = State::kEscape;
      break;
    case State::kOsc:
      if (byte == kBel) {
        FinishOsc();
        state_ = State::kGround;
      } else if (byte == kEsc) {
        state_ = State::kOscEscape;
      } else if (sequence_length_ < sizeof sequence_ - 1) {
        sequence_[sequence_length_++] = static_cast<char>(byte);
      }
      break;
    case State::kOscEscape:
      // ESC \ is the string terminator; a bare ESC ends the string and starts something new.
      FinishOsc();
      state_ = State::kGround;
      if (byte != '\\') {
        state_ = State::kEscape;
        Byte(byte);
      }
      break;
    case State::kCsi:
      if (byte >= 0x40 && byte <= 0x7E) {
        if (byte == 'c' && sequence_length_ > 0 && sequence_[0] == '?') fence_seen_ = true;
        if (byte == 'y') FinishModeReport();
        state_ = State::kGround;
      } else if (sequence_length_ < sizeof sequence_ - 1) {
        sequence_[sequence_length_++] = static_cast<char>(byte);
      }
      break;
  }
}

void TerminalReplies::FinishOsc() {
  sequence_[sequence_length_] = '\0';
  platform::Rgb8 color;
  int digits;
  // "10;rgb:<r>/<g>/<b>", and 11 and 12
  for (int which = 0; which < 3; ++which) {
    const char start[] = {'1', static_cast<char>('0' + which), ';', 'r', 'g', 'b', ':', '\0'};
    if (strncmp(sequence_, start, 7) != 0) continue;
    if (ParseRgb(sequence_ + 7, &color, &digits)) {
      default_answered_[which] = true;
      default_colors_[which] = color;
    }
    return;
  }
  // "4;<slot>;rgb:<r>/<g>/<b>", or tmux 3.3's "4;rgb:<r>/<g>/<b>"
  if (strncmp(sequence_, "4;", 2) != 0) return;
  if (strncmp(sequence_ + 2, "rgb:", 4) == 0) {
    if (!ParseRgb(sequence_ + 6, &color, &digits)) return;
    unnamed_answered_ = true;
    unnamed_color_ = color;
    return;
  }
  char* rest;
  long slot = strtol(sequence_ + 2, &rest, 10);
  if (rest == sequence_ + 2 || slot < 0 || slot > 15 || strncmp(rest, ";rgb:", 5) != 0) return;
  if (!ParseRgb(rest + 5, &color, &digits)) return;
  answered_[slot] = true;
  colors_[slot] = color;
  digits_[slot] = digits;
}

void TerminalReplies::FinishModeReport() {
  sequence_[sequence_length_] = '\0';
  // "?<mode>;<value>$"
  char* rest;
  long mode = strtol(sequence_ + 1, &rest, 10);
  if (sequence_[0] != '?' || rest == sequence_ + 1 || *rest != ';') return;
  const char* value_text = rest + 1;
  long value = strtol(value_text, &rest, 10);
  if (rest == value_text || strcmp(rest, "$") != 0 || modes_reported_ == 4) return;
  modes_[modes_reported_++] = ModeReported{static_cast<int>(mode), static_cast<int>(value)};
}

int TerminalReplies::ModeReport(int mode) const {
  for (int i = 0; i < modes_reported_; ++i) {
    if (modes_[i].mode == mode) return modes_[i].value;
  }
  return -1;
}

}  // namespace term
