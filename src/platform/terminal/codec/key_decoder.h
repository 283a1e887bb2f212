// Turns the bytes a terminal sends in raw mode into PC BIOS keystrokes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace term {

constexpr int kEscapePauseMs = 25;  // one place for the lone-Escape pause

// What the terminal sent: a keystroke, or a mouse report in one of its three forms.
struct Input {
  bool is_mouse;
  platform::Keystroke key;
  platform::MouseReport mouse;
};

// Pure: no clock and no file descriptor, time is handed in. Partial input (an ESC, an unfinished
// escape sequence or UTF-8 character) is held until it completes or until the input has been
// seen quiet for kEscapePauseMs after its latest byte, whichever comes first. Only Tick tells
// of quiet: bytes handed to Feed belong to what came before them however late they are read,
// since they may have been waiting unread since just after it.
//
// Choices where terminals give no single answer:
//  - ESC + a key that has a BIOS Alt code is that Alt key (ESC x -> Alt-X 2D00h, ESC 1 -> Alt-1
//    7800h, ESC - -> Alt-minus 8200h, ESC DEL -> Alt-Backspace 0E00h, ESC CR -> Alt-Enter 1C00h,
//    ESC TAB -> Alt-Tab A500h, ESC space -> 3920h as the BIOS gives Alt-Space). ESC + anything
//    else (a control byte, a non-ASCII character, another ESC) is Escape followed by that input.
//  - ESC [, ESC O, ESC ], ESC P, ESC _ and ESC ^ with nothing after them in time are Alt-[,
//    Alt-O, Alt-], Alt-P, Alt-minus and Alt-6; anything else unfinished when time runs out is
//    dropped.
//  - A terminal's replies (OSC strings `ESC ] ... BEL`, and the CSI answers `ESC [ ? ... c` and
//    `ESC [ ? ... $ y`) are no keys: they are kept, each whole and with BEL as its end, for
//    NextReply.
//  - With several modifiers Alt wins over Ctrl, and Ctrl over Shift.
//  - 00h (Ctrl-Space, Ctrl-@) is 0300h, the BIOS code of Ctrl-2.
//  - Mouse reports come as SGR (ESC [ < b ; x ; y M or m), urxvt (ESC [ b ; x ; y M) or X10
//    (ESC [ M and three bytes). The two older forms say "released" without the button: it is
//    the one last pressed. Motion without a button, the horizontal wheel and the modifier
//    bits are dropped.
class KeyDecoder {
 public:
  // Adds a sequence that the terminal's own description gives for a key; it is matched
  // before the built-in conventions. Only sequences of two or more bytes beginning with ESC.
  void Define(const std::string& sequence, platform::Keystroke key);
  // The terminal sends Alt with a letter as that letter with its eighth bit set, in UTF-8
  // (xterm's and mlterm's own setting: Alt-c is C3 A3, "ã"). Those 52 characters are then the
  // Alt-letter keys, and cannot be typed as themselves.
  void SetAltAsEighthBit(bool on) { alt_as_eighth_bit_ = on; }

  // Bytes read at now_ms: they arrived then at the latest.
  void Feed(const uint8_t* bytes, size_t count, uint64_t now_ms);
  // No input was waiting at now_ms (take the time before looking, so that it is not later).
  void Tick(uint64_t now_ms);
  bool Next(
      platform::Keystroke* key);  // pop the oldest decoded keystroke, passing over mouse reports
  bool NextInput(Input* input);   // pop the oldest keystroke or mouse report
  // Pops the oldest reply the terminal sent; false when none waits.
  bool NextReply(std::string* reply);
  // ms the caller may block in poll() before it must look again and call Tick(); -1 when
  // nothing is pending
  int MsUntilDeadline(uint64_t now_ms) const;
  // Forgets the decoded keys and the key being read; a flushed keyboard keeps no half key.
  // Replies already whole are kept: they were no keys.
  void Discard();

 private:
  enum class State : uint8_t {
    kGround,
    kEscape,
    kCsi,
    kSs3,
    kLinuxFunction,
    kString,
    kStringEscape,
    kMouse,
    kUtf8,
  };

  struct Definition {
    std::string sequence;
    platform::Keystroke key;
  };
  void Match(uint8_t byte);
  void FlushMatch();
  void Step(uint8_t byte);
  void Ground(uint8_t byte);
  void AfterEscape(uint8_t byte);
  void Csi(uint8_t byte);
  void Ss3(uint8_t byte);
  void String(uint8_t byte);
  void Utf8(uint8_t byte);
  void FinishCsi(uint8_t final_byte);
  void FinishSs3(uint8_t final_byte);
  void Abandon();
  void FinishString();
  void KeepReply(std::string reply);
  void StartParameters(State state);
  void Push(platform::Keystroke key) { inputs_.push_back(Input{false, key, {}}); }
  void FinishX10Mouse();
  void PushMouse(int code, int column, int row, bool released);

  State state_ = State::kGround;
  uint64_t last_byte_ms_ = 0;
  std::string params_;         // CSI/SS3 parameter bytes
  bool intermediate_ = false;  // a CSI intermediate byte was seen
  bool malformed_ = false;     // more parameter bytes than any key has
  uint8_t introducer_ = 0;     // the byte after ESC that opened an OSC/DCS/APC/PM string
  bool string_empty_ = false;
  std::string reply_;  // the bytes after the introducer of a string or CSI that may be a reply
  std::deque<std::string> replies_;
  int remaining_ = 0;          // bytes still owed to a mouse report or UTF-8 character
  uint8_t x10_mouse_[3] = {};  // an X10 report's button and position bytes, as they come
  uint8_t pressed_button_ = platform::kLeftButton;  // what an older form's release lets go
  uint32_t code_point_ = 0;
  uint32_t min_code_point_ = 0;  // smaller values were encoded overlong
  std::deque<Input> inputs_;
  std::vector<Definition> definitions_;
  std::string match_;  // bytes that may still become one of the defined sequences
  bool alt_as_eighth_bit_ = false;
};

}  // namespace term
