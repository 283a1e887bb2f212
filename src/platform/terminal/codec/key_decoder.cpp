#include "platform/terminal/codec/key_decoder.h"

#include "platform/terminal/codec/cp437.h"

namespace term {
namespace {

constexpr platform::Keystroke kEscapeKey = 0x011B;
constexpr platform::Keystroke kEnter = 0x1C0D;
constexpr platform::Keystroke kBackspace = 0x0E08;
constexpr platform::Keystroke kTab = 0x0F09;
constexpr platform::Keystroke kShiftTab = 0x0F00;
constexpr size_t kMaxParams = 15;  // longer parameter strings are no key any terminal sends
constexpr size_t kMaxReply = 80;   // longer than any reply that start-up asks for
constexpr size_t kMaxReplies = 64;

// Scan code of the US-keyboard key for each printable ASCII character 20h..7Eh; a shifted
// character shares its key's code.
// clang-format off
constexpr uint8_t kAsciiScan[0x7F - 0x20] = {
    // SP    !     "     #     $     %     &     '     (     )     *     +     ,     -     .     /
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    // 0     1     2     3     4     5     6     7     8     9     :     ;     <     =     >     ?
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    // @     A     B     C     D     E     F     G     H     I     J     K     L     M     N     O
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // P     Q     R     S     T     U     V     W     X     Y     Z     [     \     ]     ^     _
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    // `     a     b     c     d     e     f     g     h     i     j     k     l     m     n     o
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // p     q     r     s     t     u     v     w     x     y     z     {     |     }     ~
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};
// clang-format on

uint8_t ScanOf(uint8_t printable) { return kAsciiScan[printable - 0x20]; }

platform::Keystroke Make(uint8_t scan, uint8_t character) {
  return static_cast<platform::Keystroke>(scan << 8 | character);
}

platform::Keystroke AsciiKey(uint8_t byte) {
  switch (byte) {
    case 0x00:
      return 0x0300;  // the BIOS reports Ctrl-@ as Ctrl-2
    case 0x03:
      return platform::kCtrlBreak;
    case 0x08:  // Ctrl-H, what some terminals send for Backspace
    case 0x7F:  // DEL, what most terminals send for Backspace
      return kBackspace;
    case 0x09:
      return kTab;
    case 0x0A:  // LF, when the terminal maps Enter to it
    case 0x0D:
      return kEnter;
    case 0x1C:
      return Make(0x2B, byte);  // Ctrl-Backslash
    case 0x1D:
      return Make(0x1B, byte);  // Ctrl-]
    case 0x1E:
      return Make(0x07, byte);  // Ctrl-^, on the 6 key
    case 0x1F:
      return Make(0x0C, byte);  // Ctrl-_, on the minus key
  }
  if (byte < 0x20) return Make(ScanOf('a' + byte - 1), byte);  // Ctrl-letter
  return Make(ScanOf(byte), byte);
}

// The Alt form of a key as the enhanced BIOS reports it, or -1 when it has none.
int AltKey(uint8_t byte) {
  switch (byte) {
    case 0x08:
    case 0x7F:
      return 0x0E00;
    case 0x0A:
    case 0x0D:
      return 0x1C00;
    case 0x09:
      return 0xA500;
    case ' ':
      return 0x3920;  // the BIOS leaves Alt-Space a plain space
  }
  if (byte < 0x21 || byte > 0x7E) return -1;
  int scan = ScanOf(byte);
  // The top row (1..9, 0, minus, equals) has codes of its own: 78h..83h.
  if (scan >= 0x02 && scan <= 0x0D) scan += 0x76;
  return scan << 8;
}

enum Modifier : unsigned { kShift = 1, kAlt = 2, kCtrl = 4 };

// clang-format off
enum KeyId {
  kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kNoKey,
};
// clang-format on

struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

// Shift with a cursor key is the plain key, as on the PC.
constexpr ScanCodes kScanCodes[kNoKey] = {
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
};

platform::Keystroke ExtendedKey(KeyId id, unsigned modifiers) {
  const ScanCodes& codes = kScanCodes[id];
  uint8_t scan = codes.plain;
  if (modifiers & kAlt) {
    scan = codes.alt;
  } else if (modifiers & kCtrl) {
    scan = codes.ctrl;
  } else if (modifiers & kShift) {
    scan = codes.shift;
  }
  return Make(scan, 0);
}

// xterm's modifier parameter: 1 + (1 Shift | 2 Alt | 4 Ctrl); its Meta bit and above are ignored.
unsigned ModifiersOf(int parameter) {
  return parameter > 1 ? static_cast<unsigned>(parameter - 1) & 7u : 0u;
}

// The key named by a final letter: ESC [ A, ESC O A, ESC [ 1 ; 5 A and so on.
KeyId LetterKey(uint8_t final_byte) {
  static constexpr char kFinals[] = "ABCDHFPQRS";
  static constexpr KeyId kKeys[] = {kUp, kDown, kRight, kLeft, kHome, kEnd, kF1, kF2, kF3, kF4};
  for (int i = 0; i < 10; ++i) {
    if (kFinals[i] == final_byte) return kKeys[i];
  }
  return kNoKey;
}

struct NumberedKey {
  int number;
  KeyId id;
  unsigned modifiers;
};

// The VT220 numbering of ESC [ n ~, with the modifier a number implies.
// clang-format off
constexpr NumberedKey kNumberedKeys[] = {
    {1, kHome, 0},  // VT220 Find; Linux console and tmux Home
    {2, kIns, 0}, {3, kDel, 0},
    {4, kEnd, 0},   // VT220 Select; Linux console End
    {5, kPgUp, 0}, {6, kPgDn, 0},
    {7, kHome, 0}, {8, kEnd, 0},  // rxvt
    {11, kF1, 0}, {12, kF2, 0}, {13, kF3, 0}, {14, kF4, 0},  // rxvt F1..F4
    {15, kF5, 0}, {17, kF6, 0}, {18, kF7, 0}, {19, kF8, 0}, {20, kF9, 0}, {21, kF10, 0},
    {23, kF11, 0},  // rxvt and the Linux console send this for Shift-F1 as well
    {24, kF12, 0},  // ... and this for Shift-F2
    // Shift-F3..F10 on rxvt and the Linux console (xterm's F13..F20).
    {25, kF3, kShift}, {26, kF4, kShift}, {28, kF5, kShift}, {29, kF6, kShift},
    {31, kF7, kShift}, {32, kF8, kShift}, {33, kF9, kShift}, {34, kF10, kShift},
};
// clang-format on

KeyId NumberKey(int number, unsigned* modifiers) {
  for (const NumberedKey& key : kNumberedKeys) {
    if (key.number == number) {
      *modifiers |= key.modifiers;
      return key.id;
    }
  }
  return kNoKey;
}

// Reads "", "a", or "a;b" into numbers, -1 for an empty field; false for anything else, which
// includes the private markers < = > ? that start terminal replies.
bool ParseParameters(const std::string& text, int* first, int* second) {
  int values[2] = {-1, -1};
  int field = 0;
  for (char c : text) {
    if (c == ';') {
      if (++field > 1) return false;
    } else if (c >= '0' && c <= '9') {
      int value = values[field] < 0 ? 0 : values[field];
      values[field] = value >= 10000 ? value : value * 10 + (c - '0');  // big enough for no key
    } else {
      return false;
    }
  }
  *first = values[0];
  *second = values[1];
  return true;
}

// Reads "a;b;c" into exactly three numbers; false for anything else.
bool ParseThreeNumbers(const std::string& text, int values[3]) {
  int field = 0;
  bool digits = false;
  values[0] = values[1] = values[2] = 0;
  for (char c : text) {
    if (c == ';') {
      if (!digits || ++field > 2) return false;
      digits = false;
    } else if (c >= '0' && c <= '9') {
      if (values[field] < 10000) values[field] = values[field] * 10 + (c - '0');
      digits = true;
    } else {
      return false;
    }
  }
  return field == 2 && digits;
}

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

void KeyDecoder::Define(const std::string& sequence, platform::Keystroke key) {
  if (sequence.size() < 2 || sequence[0] != '\x1b') return;
  definitions_.push_back(Definition{sequence, key});
}

void KeyDecoder::Feed(const uint8_t* bytes, size_t count, uint64_t now_ms) {
  for (size_t i = 0; i < count; ++i) Match(bytes[i]);
  if (count > 0) last_byte_ms_ = now_ms;
}

void KeyDecoder::Tick(uint64_t now_ms) {
  if (now_ms < last_byte_ms_ + kEscapePauseMs) return;
  FlushMatch();
  if (state_ != State::kGround) Abandon();
}

// Defined sequences are only looked for where a key can begin, not inside another sequence.
void KeyDecoder::Match(uint8_t byte) {
  // Every defined sequence begins with ESC.
  bool cannot_begin_one = match_.empty() && (state_ != State::kGround || byte != 0x1B);
  if (definitions_.empty() || cannot_begin_one) {
    Step(byte);
    return;
  }
  match_ += static_cast<char>(byte);
  bool prefix = false;
  for (const Definition& definition : definitions_) {
    if (definition.sequence == match_) {
      match_.clear();
      Push(definition.key);
      return;
    }
    if (definition.sequence.compare(0, match_.size(), match_) == 0) prefix = true;
  }
  if (!prefix) FlushMatch();
}

void KeyDecoder::FlushMatch() {
  std::string bytes;
  bytes.swap(match_);
  for (char byte : bytes) Step(static_cast<uint8_t>(byte));
}

void KeyDecoder::Discard() {
  state_ = State::kGround;
  match_.clear();
  inputs_.clear();
}

bool KeyDecoder::Next(platform::Keystroke* key) {
  Input input;
  while (NextInput(&input)) {
    if (input.is_mouse) continue;
    *key = input.key;
    return true;
  }
  return false;
}

bool KeyDecoder::NextInput(Input* input) {
  if (inputs_.empty()) return false;
  *input = inputs_.front();
  inputs_.pop_front();
  return true;
}

// Where no one takes them (a program that asked nothing), the oldest give way.
void KeyDecoder::KeepReply(std::string reply) {
  if (replies_.size() == kMaxReplies) replies_.pop_front();
  replies_.push_back(std::move(reply));
}

bool KeyDecoder::NextReply(std::string* reply) {
  if (replies_.empty()) return false;
  *reply = std::move(replies_.front());
  replies_.pop_front();
  return true;
}

int KeyDecoder::MsUntilDeadline(uint64_t now_ms) const {
  if (state_ == State::kGround && match_.empty()) return -1;
  uint64_t deadline = last_byte_ms_ + kEscapePauseMs;
  if (now_ms >= deadline) return 0;
  uint64_t left = deadline - now_ms;
  // A clock that stepped back must not stretch the pause.
  return left > static_cast<uint64_t>(kEscapePauseMs) ? kEscapePauseMs : static_cast<int>(left);
}

void KeyDecoder::Step(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      Ground(byte);
      return;
    case State::kEscape:
      AfterEscape(byte);
      return;
    case State::kCsi:
      Csi(byte);
      return;
    case State::kSs3:
      Ss3(byte);
      return;
    case State::kLinuxFunction:
      // ESC [ [ A .. ESC [ [ E: the Linux console's F1..F5.
      if (byte >= 'A' && byte <= 'E') {
        state_ = State::kGround;
        Push(ExtendedKey(static_cast<KeyId>(kF1 + (byte - 'A')), 0));
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::kGround;
      } else {
        Abandon();
        Step(byte);
      }
      return;
    case State::kString:
      String(byte);
      return;
    case State::kStringEscape:
      state_ = State::kGround;
      FinishString();
      if (byte == '\\') return;  // ESC \ is the string terminator
      // Any other ESC ends the string and starts something of its own.
      state_ = State::kEscape;
      AfterEscape(byte);
      return;
    case State::kMouse:
      x10_mouse_[3 - remaining_] = byte;
      if (--remaining_ == 0) FinishX10Mouse();
      return;
    case State::kUtf8:
      Utf8(byte);
      return;
  }
}

void KeyDecoder::Ground(uint8_t byte) {
  if (byte == 0x1B) {
    state_ = State::kEscape;
  } else if (byte < 0x80) {
    Push(AsciiKey(byte));
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    state_ = State::kUtf8;
    remaining_ = 1;
    code_point_ = byte & 0x1F;
    min_code_point_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    state_ = State::kUtf8;
    remaining_ = 2;
    code_point_ = byte & 0x0F;
    min_code_point_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    state_ = State::kUtf8;
    remaining_ = 3;
    code_point_ = byte & 0x07;
    min_code_point_ = 0x10000;
  }
  // A stray continuation byte or one that never starts UTF-8 (C0h, C1h, F5h..FFh) is dropped.
}

void KeyDecoder::AfterEscape(uint8_t byte) {
  switch (byte) {
    case '[':  // CSI
      StartParameters(State::kCsi);
      return;
    case 'O':  // SS3
      StartParameters(State::kSs3);
      return;
    case ']':  // OSC, e.g. a colour reply ESC ] 4 ; n ; rgb:... BEL
    case 'P':  // DCS
    case '_':  // APC
    case '^':  // PM
      state_ = State::kString;
      introducer_ = byte;
      string_empty_ = true;
      reply_.clear();
      return;
  }
  int alt = AltKey(byte);
  if (alt >= 0) {
    state_ = State::kGround;
    Push(static_cast<platform::Keystroke>(alt));
    return;
  }
  Abandon();
  Step(byte);
}

void KeyDecoder::StartParameters(State state) {
  state_ = state;
  params_.clear();
  reply_.clear();
  intermediate_ = false;
  malformed_ = false;
}

void KeyDecoder::Csi(uint8_t byte) {
  // Replies are longer than any key: their bytes are kept apart from the parameters.
  if (byte >= 0x20 && byte <= 0x3F && reply_.size() < kMaxReply) reply_ += static_cast<char>(byte);
  if (byte >= 0x30 && byte <= 0x3F) {  // parameter byte
    if (params_.size() >= kMaxParams) {
      malformed_ = true;
    } else {
      params_ += static_cast<char>(byte);
    }
  } else if (byte >= 0x20 && byte <= 0x2F) {  // intermediate byte
    // rxvt ends shifted keys with '$' (ESC [ 2 3 $ = Shift-F11). No reply has '$' right after a
    // lone number, so it is taken as final there.
    if (byte == '$' && !intermediate_ && !malformed_ && IsNumber(params_)) {
      FinishCsi(byte);
    } else {
      intermediate_ = true;
    }
  } else if (byte >= 0x40 && byte <= 0x7E) {  // final byte
    if (byte == '[' && params_.empty() && !intermediate_) {
      state_ = State::kLinuxFunction;
    } else {
      FinishCsi(byte);
    }
  } else {
    // A control or non-ASCII byte cuts the sequence short; it is input of its own.
    Abandon();
    Step(byte);
  }
}

void KeyDecoder::FinishCsi(uint8_t final_byte) {
  state_ = State::kGround;
  if (!reply_.empty() && reply_[0] == '?') {
    // Device attributes (the fence) and DECRQM's mode reports; no key begins with '?'.
    bool mode_report = final_byte == 'y' && reply_.back() == '$';
    if (final_byte == 'c' || mode_report) KeepReply("\x1b[" + reply_ + char(final_byte));
    return;
  }
  if (malformed_ || intermediate_) return;
  if (final_byte == 'M' && params_.empty()) {
    // ESC [ M b x y: an X10 mouse report, three raw bytes follow.
    state_ = State::kMouse;
    remaining_ = 3;
    return;
  }
  int mouse[3];
  if ((final_byte == 'M' || final_byte == 'm') && params_[0] == '<' &&
      ParseThreeNumbers(params_.substr(1), mouse)) {
    PushMouse(mouse[0], mouse[1], mouse[2], final_byte == 'm');  // SGR
    return;
  }
  if (final_byte == 'M' && ParseThreeNumbers(params_, mouse)) {
    PushMouse(mouse[0] - 32, mouse[1], mouse[2], false);  // urxvt
    return;
  }
  int first = -1;
  int second = -1;
  if (!ParseParameters(params_, &first, &second)) return;  // a reply such as ESC [ ? 6 2 c
  unsigned modifiers = ModifiersOf(second);
  KeyId id = kNoKey;
  switch (final_byte) {
    case '~':  // ESC [ n ~ and ESC [ n ; m ~
      id = NumberKey(first, &modifiers);
      break;
    case '^':  // rxvt Ctrl: ESC [ n ^
      modifiers |= kCtrl;
      id = NumberKey(first, &modifiers);
      break;
    case '$':  // rxvt Shift: ESC [ n $
      modifiers |= kShift;
      id = NumberKey(first, &modifiers);
      break;
    case '@':  // rxvt Ctrl-Shift: ESC [ n @
      modifiers |= kCtrl | kShift;
      id = NumberKey(first, &modifiers);
      break;
    case 'P':
      // ESC [ P is st's Delete outside keypad mode; F1 comes this way only with its parameter,
      // ESC [ 1 ; 5 P.
      id = first < 0 && second < 0 ? kDel : first == 1 ? kF1 : kNoKey;
      break;
    case 'h':  // ESC [ 4 h: st's Insert outside keypad mode
      if (first == 4 && second < 0) Push(ExtendedKey(kIns, 0));
      return;
    case 'Z':  // ESC [ Z: Shift-Tab
      if (first <= 1 && second < 0) Push(kShiftTab);
      return;
    case 'a':  // ESC [ a..d: rxvt Shift-Up, Shift-Down, Shift-Right, Shift-Left
    case 'b':
    case 'c':
    case 'd':
      if (first < 0 && second < 0) {
        Push(ExtendedKey(static_cast<KeyId>(kUp + (final_byte - 'a')), 0));
      }
      return;
    default:
      // ESC [ A, ESC [ 1 ; m A and the like. A first number other than 1 is no key: ESC [ 12 ; 40 R
      // is a cursor position report, not F3.
      if (first <= 1) id = LetterKey(final_byte);
      break;
  }
  if (id != kNoKey) Push(ExtendedKey(id, modifiers));
}

// The bytes carry 32 more than the button code and 32 more than the 1-based position.
void KeyDecoder::FinishX10Mouse() {
  state_ = State::kGround;
  PushMouse(x10_mouse_[0] - 32, x10_mouse_[1] - 32, x10_mouse_[2] - 32, false);
}

// The button code of all three forms: bits 0-1 the button (3: released), 5 motion, 6 the
// wheel; column and row 1-based.
void KeyDecoder::PushMouse(int code, int column, int row, bool released) {
  if (code < 0 || column < 1 || row < 1) return;
  int button = code & 3;
  platform::MouseReport report = {platform::MouseAction::kPress, static_cast<uint8_t>(button),
                                  static_cast<uint8_t>(row > 256 ? 255 : row - 1),
                                  static_cast<uint8_t>(column > 256 ? 255 : column - 1)};
  if (code & 64) {
    if (button > 1) return;  // the wheel tilted sideways
    report.action =
        button == 0 ? platform::MouseAction::kWheelUp : platform::MouseAction::kWheelDown;
    report.button = platform::kLeftButton;
  } else if (code & 32) {
    if (button == 3) return;  // moved with no button held
    report.action = platform::MouseAction::kDrag;
  } else if (released || button == 3) {
    report.action = platform::MouseAction::kRelease;
    if (button == 3) report.button = pressed_button_;
  } else {
    pressed_button_ = report.button;
  }
  inputs_.push_back(Input{true, 0, report});
}

void KeyDecoder::Ss3(uint8_t byte) {
  if (byte >= 0x30 && byte <= 0x3F) {
    if (params_.size() >= kMaxParams) {
      malformed_ = true;
    } else {
      params_ += static_cast<char>(byte);
    }
  } else if (byte >= 0x40 && byte <= 0x7E) {
    FinishSs3(byte);
  } else {
    Abandon();
    Step(byte);
  }
}

void KeyDecoder::FinishSs3(uint8_t final_byte) {
  state_ = State::kGround;
  int first = -1;
  int second = -1;
  if (malformed_ || !ParseParameters(params_, &first, &second)) return;
  // Old xterms put the modifier alone: ESC O 5 D; newer ones as ESC O 1 ; 5 D.
  unsigned modifiers = ModifiersOf(second >= 0 ? second : first);
  switch (final_byte) {
    case 'M':  // ESC O M: keypad Enter in application keypad mode
      Push(kEnter);
      return;
    case 'a':  // ESC O a..d: rxvt Ctrl-Up, Ctrl-Down, Ctrl-Right, Ctrl-Left
    case 'b':
    case 'c':
    case 'd':
      Push(ExtendedKey(static_cast<KeyId>(kUp + (final_byte - 'a')), kCtrl));
      return;
    case 'X':  // ESC O X: the keypad's = in application keypad mode
      Push(AsciiKey('='));
      return;
  }
  // ESC O j..y: the keypad's * + , - . / and digits in application keypad mode, which st
  // sends with NumLock on (and xterm with its numLock resource off): typed as the main keys.
  if (final_byte >= 'j' && final_byte <= 'y') {
    Push(AsciiKey(static_cast<uint8_t>(final_byte - 0x40)));
    return;
  }
  KeyId id = LetterKey(final_byte);
  if (id != kNoKey) Push(ExtendedKey(id, modifiers));
}

void KeyDecoder::FinishString() {
  if (introducer_ == ']' && !string_empty_) KeepReply("\x1b]" + reply_ + '\a');
}

void KeyDecoder::String(uint8_t byte) {
  if (byte == 0x07) {  // BEL, xterm's short terminator
    state_ = State::kGround;
    FinishString();
  } else if (byte == 0x1B) {
    if (string_empty_) {
      // ESC ] ESC cannot be a reply: it was Alt-] and then a new ESC.
      Abandon();
      Step(byte);
    } else {
      state_ = State::kStringEscape;
    }
  } else {
    string_empty_ = false;
    if (reply_.size() < kMaxReply) reply_ += static_cast<char>(byte);
  }
}

void KeyDecoder::Utf8(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    Abandon();
    Step(byte);
    return;
  }
  code_point_ = code_point_ << 6 | (byte & 0x3F);
  if (--remaining_ > 0) return;
  state_ = State::kGround;
  if (code_point_ >= min_code_point_ && alt_as_eighth_bit_) {
    uint32_t seven_bits = code_point_ ^ 0x80;
    if ((seven_bits >= 'A' && seven_bits <= 'Z') || (seven_bits >= 'a' && seven_bits <= 'z')) {
      Push(static_cast<platform::Keystroke>(AltKey(static_cast<uint8_t>(seven_bits))));
      return;
    }
  }
  // Surrogates and values past U+10FFFF need no check: code page 437 has no character for them.
  int code = code_point_ >= min_code_point_ ? UnicodeToCp437(code_point_) : -1;
  if (code >= 0) Push(static_cast<platform::Keystroke>(code));  // typed characters have scan code 0
}

// Settles partial input when no more of it is coming: an introducer with nothing after it was
// Alt with that key; anything longer is dropped.
void KeyDecoder::Abandon() {
  switch (state_) {
    case State::kEscape:
    case State::kStringEscape:  // the string is over; the ESC stood alone
      FinishString();
      Push(kEscapeKey);
      break;
    case State::kCsi:
      if (params_.empty() && !intermediate_ && !malformed_)
        Push(static_cast<platform::Keystroke>(AltKey('[')));
      break;
    case State::kSs3:
      if (params_.empty() && !malformed_) Push(static_cast<platform::Keystroke>(AltKey('O')));
      break;
    case State::kString:
      if (string_empty_) Push(static_cast<platform::Keystroke>(AltKey(introducer_)));
      break;
    default:
      break;
  }
  state_ = State::kGround;
}

}  // namespace term
