#include "platform/terminal/codec/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/codec/decoded_keys.h"

namespace term {

using platform::kCtrlBreak;
using platform::Keystroke;
namespace {

#define ESC "\033"

using Keys = DecodedKeys;

struct Case {
  std::string bytes;
  Keys keys;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Decode(c.bytes)), Hex(c.keys)) << "input " << Printable(c.bytes);
  }
}

// The scan code of each key, derived from the layout of a US keyboard rather than from a table.
TEST(KeyDecoderTest, PrintableCharactersCarryTheirKeysScanCode) {
  struct Row {
    uint8_t first_scan;
    const char* plain;
    const char* shifted;
  };
  const Row rows[] = {
      {0x02, "1234567890-=", "!@#$%^&*()_+"},
      {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
      {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
      {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
      {0x39, " ", " "},
  };
  int count = 0;
  for (const Row& row : rows) {
    for (int i = 0; row.plain[i] != '\0'; ++i) {
      for (const char* chars : {row.plain, row.shifted}) {
        uint8_t c = static_cast<uint8_t>(chars[i]);
        EXPECT_EQ(Hex(Decode(std::string(1, chars[i]))),
                  Hex({Keystroke((row.first_scan + i) << 8 | c)}))
            << "character " << chars[i];
      }
      ++count;
    }
  }
  EXPECT_EQ(count, 48);  // with the shifted forms, all 95 printable ASCII characters
}

TEST(KeyDecoderTest, ControlBytes) {
  ExpectCases({
      {"\r", {0x1C0D}},
      {"\n", {0x1C0D}},
      {"\t", {0x0F09}},
      {"\x7F", {0x0E08}},
      {"\b", {0x0E08}},
      {"\x03", {kCtrlBreak}},
      {std::string(1, '\0'), {0x0300}},
      {"\x01", {0x1E01}},
      {"\x11", {0x1011}},
      {"\x1A", {0x2C1A}},
      {"\x1C", {0x2B1C}},
      {"\x1D", {0x1B1D}},
      {"\x1E", {0x071E}},
      {"\x1F", {0x0C1F}},
      {"ab\x03", {0x1E61, 0x3062, kCtrlBreak}},
  });
  // Every other Ctrl-letter: its byte with the letter key's scan code.
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    if (std::string("chijm").find(letter) != std::string::npos) continue;
    Keystroke plain = Decode(std::string(1, letter)).at(0);
    uint8_t control = static_cast<uint8_t>(letter & 0x1F);
    EXPECT_EQ(Hex(Decode(std::string(1, static_cast<char>(control)))),
              Hex({Keystroke((plain & 0xFF00) | control)}))
        << "Ctrl-" << letter;
  }
}

TEST(KeyDecoderTest, EscapeSequences) {
  ExpectCases({
      // Cursor keys, normal and application mode.
      {ESC "[A", {0x4800}},
      {ESC "[B", {0x5000}},
      {ESC "[C", {0x4D00}},
      {ESC "[D", {0x4B00}},
      {ESC "OA", {0x4800}},
      {ESC "OB", {0x5000}},
      {ESC "OC", {0x4D00}},
      {ESC "OD", {0x4B00}},
      {ESC "[H", {0x4700}},
      {ESC "[F", {0x4F00}},
      {ESC "OH", {0x4700}},
      {ESC "OF", {0x4F00}},
      {ESC "[1~", {0x4700}},
      {ESC "[7~", {0x4700}},
      {ESC "[4~", {0x4F00}},
      {ESC "[8~", {0x4F00}},
      {ESC "[2~", {0x5200}},
      {ESC "[3~", {0x5300}},
      {ESC "[5~", {0x4900}},
      {ESC "[6~", {0x5100}},
      // xterm function keys.
      {ESC "OP", {0x3B00}},
      {ESC "OQ", {0x3C00}},
      {ESC "OR", {0x3D00}},
      {ESC "OS", {0x3E00}},
      {ESC "[15~", {0x3F00}},
      {ESC "[17~", {0x4000}},
      {ESC "[18~", {0x4100}},
      {ESC "[19~", {0x4200}},
      {ESC "[20~", {0x4300}},
      {ESC "[21~", {0x4400}},
      {ESC "[23~", {0x8500}},
      {ESC "[24~", {0x8600}},
      // Linux console F1..F5.
      {ESC "[[A", {0x3B00}},
      {ESC "[[B", {0x3C00}},
      {ESC "[[C", {0x3D00}},
      {ESC "[[D", {0x3E00}},
      {ESC "[[E", {0x3F00}},
      // rxvt F1..F4, and Shift-F3..F10 as rxvt and the Linux console send them.
      {ESC "[11~", {0x3B00}},
      {ESC "[12~", {0x3C00}},
      {ESC "[13~", {0x3D00}},
      {ESC "[14~", {0x3E00}},
      {ESC "[25~", {0x5600}},
      {ESC "[26~", {0x5700}},
      {ESC "[28~", {0x5800}},
      {ESC "[29~", {0x5900}},
      {ESC "[31~", {0x5A00}},
      {ESC "[32~", {0x5B00}},
      {ESC "[33~", {0x5C00}},
      {ESC "[34~", {0x5D00}},
      // rxvt modified keys: Ctrl arrows, Shift arrows, '^' Ctrl, '$' Shift, '@' Ctrl-Shift.
      {ESC "Oa", {0x8D00}},
      {ESC "Ob", {0x9100}},
      {ESC "Oc", {0x7400}},
      {ESC "Od", {0x7300}},
      {ESC "[a", {0x4800}},
      {ESC "[b", {0x5000}},
      {ESC "[c", {0x4D00}},
      {ESC "[d", {0x4B00}},
      {ESC "[7^", {0x7700}},
      {ESC "[8^", {0x7500}},
      {ESC "[5^", {0x8400}},
      {ESC "[6^", {0x7600}},
      {ESC "[2^", {0x9200}},
      {ESC "[3^", {0x9300}},
      {ESC "[11^", {0x5E00}},
      {ESC "[23^", {0x8900}},
      {ESC "[25^", {0x6000}},
      {ESC "[7$", {0x4700}},
      {ESC "[23$", {0x8700}},
      {ESC "[24$", {0x8800}},
      {ESC "[13@", {0x6000}},
      // The old SS3 form with a modifier.
      {ESC "O5D", {0x7300}},
      {ESC "O2P", {0x5400}},
      {ESC "O3A", {0x9800}},
      // Shift-Tab and keypad Enter.
      {ESC "[Z", {0x0F00}},
      {ESC "OM", {0x1C0D}},
      // The keypad's characters in application keypad mode, as the main keys give them.
      {ESC "Op" ESC "Oy" ESC "Ot", {0x0B30, 0x0A39, 0x0534}},
      {ESC "Oj" ESC "Ok" ESC "Om" ESC "On" ESC "Oo" ESC "OX",
       {0x092A, 0x0D2B, 0x0C2D, 0x342E, 0x352F, 0x0D3D}},
      // Several keys in one read.
      {ESC "[A" ESC "[B"
           "x",
       {0x4800, 0x5000, 0x2D78}},
  });
}

// Every key that takes xterm's modifier parameter, with each combination of modifiers.
TEST(KeyDecoderTest, XtermModifierParameter) {
  struct Row {
    const char* prefix;  // up to the modifier
    const char* final_byte;
    uint8_t plain, shift, ctrl, alt;
  };
  const Row rows[] = {
      {ESC "[1;", "A", 0x48, 0x48, 0x8D, 0x98},  {ESC "[1;", "B", 0x50, 0x50, 0x91, 0xA0},
      {ESC "[1;", "C", 0x4D, 0x4D, 0x74, 0x9D},  {ESC "[1;", "D", 0x4B, 0x4B, 0x73, 0x9B},
      {ESC "[1;", "H", 0x47, 0x47, 0x77, 0x97},  {ESC "[1;", "F", 0x4F, 0x4F, 0x75, 0x9F},
      {ESC "[5;", "~", 0x49, 0x49, 0x84, 0x99},  {ESC "[6;", "~", 0x51, 0x51, 0x76, 0xA1},
      {ESC "[2;", "~", 0x52, 0x52, 0x92, 0xA2},  {ESC "[3;", "~", 0x53, 0x53, 0x93, 0xA3},
      {ESC "[1;", "P", 0x3B, 0x54, 0x5E, 0x68},  {ESC "[1;", "Q", 0x3C, 0x55, 0x5F, 0x69},
      {ESC "[1;", "R", 0x3D, 0x56, 0x60, 0x6A},  {ESC "[1;", "S", 0x3E, 0x57, 0x61, 0x6B},
      {ESC "[15;", "~", 0x3F, 0x58, 0x62, 0x6C}, {ESC "[17;", "~", 0x40, 0x59, 0x63, 0x6D},
      {ESC "[18;", "~", 0x41, 0x5A, 0x64, 0x6E}, {ESC "[19;", "~", 0x42, 0x5B, 0x65, 0x6F},
      {ESC "[20;", "~", 0x43, 0x5C, 0x66, 0x70}, {ESC "[21;", "~", 0x44, 0x5D, 0x67, 0x71},
      {ESC "[23;", "~", 0x85, 0x87, 0x89, 0x8B}, {ESC "[24;", "~", 0x86, 0x88, 0x8A, 0x8C},
  };
  for (const Row& row : rows) {
    // 1 + (1 Shift | 2 Alt | 4 Ctrl); Alt outranks Ctrl, Ctrl outranks Shift.
    const std::pair<char, uint8_t> modifiers[] = {
        {'1', row.plain}, {'2', row.shift}, {'3', row.alt}, {'4', row.alt},
        {'5', row.ctrl},  {'6', row.ctrl},  {'7', row.alt}, {'8', row.alt},
    };
    for (const auto& [m, scan] : modifiers) {
      std::string bytes = std::string(row.prefix) + m + row.final_byte;
      EXPECT_EQ(Hex(Decode(bytes)), Hex({Keystroke(scan << 8)})) << "input " << Printable(bytes);
    }
  }
}

TEST(KeyDecoderTest, AltKeys) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    Keystroke plain = Decode(std::string(1, letter)).at(0);
    for (char c : {letter, static_cast<char>(letter - 'a' + 'A')}) {
      EXPECT_EQ(Hex(Decode(std::string(ESC) + c)), Hex({Keystroke(plain & 0xFF00)})) << "Alt-" << c;
    }
  }
  ExpectCases({
      {ESC "q", {0x1000}},
      {ESC "P", {0x1900}},
      {ESC "a", {0x1E00}},
      {ESC "L", {0x2600}},
      {ESC "z", {0x2C00}},
      {ESC "m", {0x3200}},
      {ESC "1", {0x7800}},
      {ESC "9", {0x8000}},
      {ESC "0", {0x8100}},
      {ESC "!", {0x7800}},
      {ESC "-", {0x8200}},
      {ESC "=", {0x8300}},
      {ESC "+", {0x8300}},
      {ESC ",", {0x3300}},
      {ESC ";", {0x2700}},
      {ESC "`", {0x2900}},
      {ESC "\\", {0x2B00}},
      {ESC " ", {0x3920}},
      {ESC "\x7F", {0x0E00}},
      {ESC "\b", {0x0E00}},
      {ESC "\r", {0x1C00}},
      {ESC "\t", {0xA500}},
      // Introducers with nothing after them.
      {ESC "[", {0x1A00}},
      {ESC "O", {0x1800}},
      {ESC "]", {0x1B00}},
      {ESC "_", {0x8200}},
      {ESC "^", {0x7D00}},
      {ESC "[\r", {0x1A00, 0x1C0D}},
      {ESC "]" ESC, {0x1B00, 0x011B}},
      // No Alt form: Escape, then the key itself.
      {ESC ESC, {0x011B, 0x011B}},
      {ESC ESC "[A", {0x011B, 0x4800}},
      {ESC "\x03", {0x011B, kCtrlBreak}},
      {ESC "\x01", {0x011B, 0x1E01}},
      {ESC "\xC3\xA9", {0x011B, 0x0082}},
  });
}

// Terminal replies, unknown and malformed sequences: nothing, and the key after them intact.
// xterm's and mlterm's own setting: Alt with a letter is the letter with its eighth bit set.
TEST(KeyDecoderTest, AltAsTheEighthBit) {
  auto decode = [](const std::string& bytes, bool alt_as_eighth_bit) {
    KeyDecoder decoder;
    decoder.SetAltAsEighthBit(alt_as_eighth_bit);
    Feed(&decoder, bytes, 0);
    decoder.Tick(1000);
    return Drain(&decoder);
  };
  for (int letter = 0; letter < 26; ++letter) {
    for (char c : {static_cast<char>('a' + letter), static_cast<char>('A' + letter)}) {
      unsigned eighth = 0x80 | static_cast<unsigned char>(c);  // U+00C1..U+00FA, in UTF-8:
      std::string bytes = {static_cast<char>(0xC0 | eighth >> 6),
                           static_cast<char>(0x80 | (eighth & 0x3F))};
      EXPECT_EQ(Hex(decode(bytes, true)), Hex(Decode(ESC + std::string(1, c)))) << "Alt-" << c;
    }
  }
  struct Row {
    std::string bytes;
    Keys with, without;
  };
  const Row rows[] = {
      {"\xC3\xA3", {0x2E00}, {}},        // Alt-c, "ã", which code page 437 lacks
      {"\xC3\xA7", {0x2200}, {0x0087}},  // Alt-g, or "ç"
      {"\xC3\xB2", {0x1300}, {0x0095}},  // Alt-r, or "ò"
      {"\xC3\xB3" ESC "s", {0x1F00, 0x1F00}, {0x00A2, 0x1F00}},  // Alt-s both ways
      // The eighth bit on what is no letter: the character itself.
      {"\xC2\xB0", {0x00F8}, {0x00F8}},  // "°", not Alt-0
      {"\xC3\xBC", {0x0081}, {0x0081}},  // "ü", not Alt-|
      {"\xC4\xA3", {}, {}},              // U+0123 is no Alt key either
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Hex(decode(row.bytes, true)), Hex(row.with)) << "input " << Printable(row.bytes);
    EXPECT_EQ(Hex(decode(row.bytes, false)), Hex(row.without)) << "input " << Printable(row.bytes);
  }
}

TEST(KeyDecoderTest, RepliesAndUnknownSequencesAreSwallowed) {
  const std::string swallowed[] = {
      ESC "]4;1;rgb:aaaa/0000/0000\a",         // OSC 4 colour reply, BEL-terminated
      ESC "]4;1;rgb:aaaa/0000/0000" ESC "\\",  // ... and ST-terminated
      ESC "]\a",                               // empty OSC
      ESC "[?62;22c",                          // Primary Device Attributes
      ESC "[>41;320;0c",                       // Secondary Device Attributes
      ESC "[?2026;2$y",                        // DEC private mode report
      ESC "[12;40R",                           // cursor position report
      ESC "P1$r0m" ESC "\\",                   // DCS
      ESC "_Gi=31;OK" ESC "\\",                // APC
      ESC "^note" ESC "\\",                    // PM
      ESC "[99~",
      ESC "[200~",
      ESC "[1;5X",
      ESC "[5A",
      ESC "[I",
      ESC "[O",
      ESC "OZ",
      ESC "[[Z",
      ESC "[M !!",      // X10 mouse report
      ESC "[<0;10;5M",  // SGR mouse report
      ESC "[1:5A",      // sub-parameters
      ESC "[1;2;3A",    // too many parameters
      ESC "[ q",
      ESC "[ A",                              // intermediate byte
      ESC "[" + std::string(40, '0') + "1~",  // overlong
      ESC "[99999999999999~",                 // too big a number
  };
  for (const std::string& reply : swallowed) {
    EXPECT_EQ(Hex(Decode(reply + "z")), Hex({0x2C7A})) << "input " << Printable(reply);
  }
  ExpectCases({
      // A bare ESC that starts something else also ends a string.
      {ESC "]11;rgb:0000/0000/0000" ESC "[A", {0x4800}},
      {ESC "[1;" ESC "[B", {0x5000}},
      // A control byte cuts a sequence short and is a key of its own.
      {ESC "[1;5\r", {0x1C0D}},
      {ESC "[1;5" + std::string(1, '\0') + "\b", {0x0300, 0x0E08}},
      {ESC "[1;5", {}},  // unfinished when time runs out
  });
}

// The replies that start-up waits for are handed on whole, each ended by BEL, whatever
// ended it, and however long; the keys around them stay keys; other strings and CSI answers
// (a cursor report, secondary attributes) are no replies of these.
TEST(KeyDecoderTest, RepliesAreSetAsideWholeAmongKeys) {
  const std::string attributes = ESC "[?64;1;2;6;9;15;16;17;18;21;22;28c";  // xterm's, long
  KeyDecoder decoder;
  Feed(&decoder,
       "a" ESC "]4;1;rgb:aaaa/0000/0000" ESC "\\" ESC "[?1036;2$y" + attributes +
           ESC "[>41;320;0c" ESC "[12;40R" ESC "P1$r0m" ESC "\\" ESC
               "]4;2;rgb:0/a/0\a"
               "b",
       0);
  decoder.Tick(1000);
  std::vector<std::string> replies;
  std::string reply;
  while (decoder.NextReply(&reply)) replies.push_back(reply);
  EXPECT_EQ(replies, (std::vector<std::string>{ESC "]4;1;rgb:aaaa/0000/0000\a", ESC "[?1036;2$y",
                                               attributes, ESC "]4;2;rgb:0/a/0\a"}));
  Keystroke key;
  std::vector<Keystroke> keys;
  while (decoder.Next(&key)) keys.push_back(key);
  EXPECT_EQ(Hex(keys), Hex({0x1E61, 0x3062}));
}

// Keys and mouse reports in the order they came, as "key 2C7A" or "press 0 4,9" (button,
// 0-based row and column).
std::string Inputs(const std::string& bytes) {
  KeyDecoder decoder;
  Feed(&decoder, bytes, 0);
  decoder.Tick(1000);
  static const char* const kActions[] = {"press", "release", "drag", "wheel-up", "wheel-down"};
  std::string text;
  Input input;
  while (decoder.NextInput(&input)) {
    char word[32];
    if (input.is_mouse) {
      std::snprintf(word, sizeof word, "%s %d %d,%d ",
                    kActions[static_cast<int>(input.mouse.action)], input.mouse.button,
                    input.mouse.row, input.mouse.column);
    } else {
      std::snprintf(word, sizeof word, "key %04X ", input.key);
    }
    text += word;
  }
  return text;
}

TEST(KeyDecoderMouse, SgrUrxvtAndX10ReportsAmongKeys) {
  const struct {
    std::string bytes;
    const char* inputs;
  } cases[] = {
      {ESC "[<0;10;5M", "press 0 4,9 "},
      {ESC "[<0;10;5m", "release 0 4,9 "},
      {ESC "[<2;1;1M" ESC "[<2;1;1m", "press 2 0,0 release 2 0,0 "},
      {ESC "[<1;80;25M", "press 1 24,79 "},
      {ESC "[<32;12;5M", "drag 0 4,11 "},
      {ESC "[<34;12;5M", "drag 2 4,11 "},
      {ESC "[<35;12;5M", ""},  // moved with no button held
      {ESC "[<64;3;17M", "wheel-up 0 16,2 "},
      {ESC "[<65;3;17M", "wheel-down 0 16,2 "},
      {ESC "[<66;3;17M" ESC "[<67;3;17M", ""},   // the wheel tilted
      {ESC "[<16;10;5M", "press 0 4,9 "},        // Ctrl held: the same press
      {ESC "[<0;300;500M", "press 0 255,255 "},  // past what a cell number holds
      {ESC "[<0;0;5M", ""},
      {ESC "[<0;10M", ""},
      {ESC "[<0;10;5;1M", ""},
      {ESC "[<0;10;5Mz", "press 0 4,9 key 2C7A "},
      {"z" ESC "[<0;10;5M" ESC "[B", "key 2C7A press 0 4,9 key 5000 "},
      // X10: button, column and row as bytes, each 32 more; a release names no button.
      {ESC "[M *%", "press 0 4,9 "},
      {ESC "[M\"*%" ESC "[M#*%", "press 2 4,9 release 2 4,9 "},
      {ESC "[M@+%", "drag 0 4,10 "},
      {ESC "[Ma!!", "wheel-down 0 0,0 "},
      {ESC "[M *%z", "press 0 4,9 key 2C7A "},
      // urxvt: the X10 numbers in decimal.
      {ESC "[32;10;5M", "press 0 4,9 "},
      {ESC "[33;10;5M" ESC "[35;10;5M", "press 1 4,9 release 1 4,9 "},
      {ESC "[96;10;5M", "wheel-up 0 4,9 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Inputs(c.bytes), c.inputs) << "input " << Printable(c.bytes);
  }
}

TEST(KeyDecoderMouse, AReportSplitAcrossReads) {
  const std::string report = ESC "[<0;10;5M" ESC "[M *%";
  for (size_t split = 1; split < report.size(); ++split) {
    KeyDecoder decoder;
    Feed(&decoder, report.substr(0, split), 0);
    decoder.Tick(1);
    Feed(&decoder, report.substr(split), 2);
    decoder.Tick(1000);
    int reports = 0;
    Input input;
    while (decoder.NextInput(&input)) reports += input.is_mouse ? 1 : 100;
    EXPECT_EQ(reports, 2) << "split after " << split;
  }
}

TEST(KeyDecoderTest, Utf8) {
  ExpectCases({
      {"\xC3\xA9", {0x0082}},      // é
      {"\xE2\x96\x88", {0x00DB}},  // █
      {"\xE2\x98\xBA", {0x0001}},  // ☺
      {"\xC2\xA0", {0x00FF}},      // no-break space
      {"\xCE\xB2", {0x00E1}},      // β
      {"\xE2\x82\xAC", {}},        // € is not in code page 437
      {"\xF0\x9F\x98\x80", {}},    // nor is any emoji
      {"\xC3(", {0x0A28}},         // cut short: the next byte still counts
      {"\xC3\xC3\xA9", {0x0082}},  // ... even when it starts a character
      {"\x80"
       "z",
       {0x2C7A}},                // stray continuation byte
      {"\xC0\xAF", {}},          // overlong '/'
      {"\xE0\x80\xAF", {}},      // overlong '/'
      {"\xED\xA0\x80", {}},      // surrogate
      {"\xF4\x90\x80\x80", {}},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", {}},  // invalid lead byte
      {"\xFF", {}},
      {"\xE2\x96", {}},  // unfinished when time runs out
      {"\xC3\xA9\xC3\xA9", {0x0082, 0x0082}},
  });
}

TEST(KeyDecoderTest, SequencesSplitAcrossReads) {
  struct Split {
    std::string first, second;
    Keys keys;
  };
  const Split splits[] = {
      {ESC, "[A", {0x4800}},
      {ESC "[", "A", {0x4800}},
      {ESC "O", "P", {0x3B00}},
      {ESC "[1;", "5D", {0x7300}},
      {ESC "[[", "B", {0x3C00}},
      {ESC, "x", {0x2D00}},
      {"\xC3", "\xA9", {0x0082}},
      {ESC "]4;1;rgb:", "ffff/0/0\a", {}},
      {ESC "]4;1;rgb:ffff/0/0" ESC, "\\", {}},
      {ESC "[M", " !!z", {0x2C7A}},
  };
  for (const Split& split : splits) {
    KeyDecoder decoder;
    Feed(&decoder, split.first, 0);
    EXPECT_EQ(Hex(Drain(&decoder)), "") << "first read " << Printable(split.first);
    Feed(&decoder, split.second, kEscapePauseMs - 1);
    decoder.Tick(1000);
    EXPECT_EQ(Hex(Drain(&decoder)), Hex(split.keys))
        << "input " << Printable(split.first) << " | " << Printable(split.second);
  }
}

TEST(KeyDecoderTest, LoneEscapeWaitsForThePause) {
  KeyDecoder decoder;
  Feed(&decoder, ESC, 100);
  decoder.Tick(100 + kEscapePauseMs - 1);
  EXPECT_EQ(Hex(Drain(&decoder)), "");
  decoder.Tick(100 + kEscapePauseMs);
  EXPECT_EQ(Hex(Drain(&decoder)), Hex({0x011B}));
  decoder.Tick(1000);
  EXPECT_EQ(Hex(Drain(&decoder)), "");
}

TEST(KeyDecoderTest, ByteAfterThePauseIsNoLongerAlt) {
  KeyDecoder decoder;
  Feed(&decoder, ESC, 0);
  decoder.Tick(kEscapePauseMs);
  Feed(&decoder, "x", kEscapePauseMs);
  EXPECT_EQ(Hex(Drain(&decoder)), Hex({0x011B, 0x2D78}));

  Feed(&decoder, ESC "O", 100);
  decoder.Tick(100 + kEscapePauseMs);
  Feed(&decoder, "A", 100 + kEscapePauseMs);
  EXPECT_EQ(Hex(Drain(&decoder)), Hex({0x1800, 0x1E41}));
}

// A program that reads late finds the rest of a key waiting: however long after the first
// bytes it reads them, without a pause seen in between they finish that key.
TEST(KeyDecoderTest, ALateReadFinishesTheKey) {
  KeyDecoder decoder;
  Feed(&decoder, ESC "[", 0);
  decoder.Tick(kEscapePauseMs - 1);
  Feed(&decoder, "D", 1000);
  Feed(&decoder, ESC, 1000);
  Feed(&decoder, "x", 5000);
  EXPECT_EQ(Hex(Drain(&decoder)), Hex({0x4B00, 0x2D00}));
}

// The pause runs from the latest byte, so a sequence trickling in over a slow link still counts.
TEST(KeyDecoderTest, EachByteRestartsThePause) {
  KeyDecoder decoder;
  Feed(&decoder, ESC, 0);
  Feed(&decoder, "[", 20);
  Feed(&decoder, "1;", 40);
  Feed(&decoder, "5C", 40 + kEscapePauseMs - 1);
  EXPECT_EQ(Hex(Drain(&decoder)), Hex({0x7400}));

  Feed(&decoder, ESC, 100);
  decoder.Feed(nullptr, 0, 120);  // an empty read is no byte and does not restart the pause
  decoder.Tick(100 + kEscapePauseMs);
  EXPECT_EQ(Hex(Drain(&decoder)), Hex({0x011B}));
}

TEST(KeyDecoderTest, UnfinishedInputIsDroppedAtThePause) {
  KeyDecoder decoder;
  Feed(&decoder, ESC "]4;1;rgb:ff", 0);
  decoder.Tick(kEscapePauseMs);
  Feed(&decoder, "/00/00\a", 30);  // the rest of a reply that came too late is text
  Feed(&decoder, "\xE2\x96", 100);
  Feed(&decoder, "z", 100 + kEscapePauseMs);
  EXPECT_EQ(Hex(Drain(&decoder)),
            Hex({0x352F, 0x0B30, 0x0B30, 0x352F, 0x0B30, 0x0B30, 0x2207, 0x2C7A}));

  // An ESC that ended a string but started nothing stood alone.
  Feed(&decoder, ESC "]4;1;rgb:ffff/0/0" ESC, 200);
  decoder.Tick(200 + kEscapePauseMs);
  EXPECT_EQ(Hex(Drain(&decoder)), Hex({0x011B}));
}

TEST(KeyDecoderTest, MsUntilDeadline) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.MsUntilDeadline(0), -1);
  Feed(&decoder, "a" ESC "[A", 0);
  EXPECT_EQ(decoder.MsUntilDeadline(0), -1);  // decoded keys waiting are not pending input

  Feed(&decoder, ESC, 100);
  EXPECT_EQ(decoder.MsUntilDeadline(100), kEscapePauseMs);
  EXPECT_EQ(decoder.MsUntilDeadline(110), kEscapePauseMs - 10);
  EXPECT_EQ(decoder.MsUntilDeadline(100 + kEscapePauseMs), 0);
  EXPECT_EQ(decoder.MsUntilDeadline(500), 0);
  EXPECT_EQ(decoder.MsUntilDeadline(50), kEscapePauseMs);  // a clock stepped back
  decoder.Tick(100 + kEscapePauseMs);
  EXPECT_EQ(decoder.MsUntilDeadline(100 + kEscapePauseMs), -1);

  Feed(&decoder, "\xC3", 200);
  EXPECT_EQ(decoder.MsUntilDeadline(205), kEscapePauseMs - 5);
  Feed(&decoder, "\xA9", 210);
  EXPECT_EQ(decoder.MsUntilDeadline(210), -1);

  Feed(&decoder, ESC "]4;1;rgb:", 300);
  EXPECT_EQ(decoder.MsUntilDeadline(301), kEscapePauseMs - 1);
  EXPECT_EQ(Hex(Drain(&decoder)), Hex({0x1E61, 0x4800, 0x011B, 0x0082}));
}

TEST(KeyDecoderTest, NextOnEmptyQueue) {
  KeyDecoder decoder;
  Keystroke key = 0x1234;
  EXPECT_FALSE(decoder.Next(&key));
  EXPECT_EQ(key, 0x1234);
}

}  // namespace
}  // namespace term

namespace term {
namespace {

// What each common terminal sends for the keys the editor and its dialogs use. Families
// share xterm's forms except where they are listed as different.
TEST(KeyDecoderFamilies, EveryFamilySendsKeysTheEditorKnows) {
  struct Key {
    const char* name;
    Keystroke key;
    const char* xterm;
  };
  const Key kKeys[] = {
      {"F1", 0x3B00, ESC "OP"},
      {"F2", 0x3C00, ESC "OQ"},
      {"F3", 0x3D00, ESC "OR"},
      {"F4", 0x3E00, ESC "OS"},
      {"F5", 0x3F00, ESC "[15~"},
      {"F6", 0x4000, ESC "[17~"},
      {"F7", 0x4100, ESC "[18~"},
      {"F8", 0x4200, ESC "[19~"},
      {"F9", 0x4300, ESC "[20~"},
      {"F10", 0x4400, ESC "[21~"},
      {"Up", 0x4800, ESC "[A"},
      {"Down", 0x5000, ESC "[B"},
      {"Left", 0x4B00, ESC "[D"},
      {"Right", 0x4D00, ESC "[C"},
      {"Home", 0x4700, ESC "[H"},
      {"End", 0x4F00, ESC "[F"},
      {"PgUp", 0x4900, ESC "[5~"},
      {"PgDn", 0x5100, ESC "[6~"},
      {"Ins", 0x5200, ESC "[2~"},
      {"Del", 0x5300, ESC "[3~"},
      {"Ctrl-Left", 0x7300, ESC "[1;5D"},
      {"Ctrl-Right", 0x7400, ESC "[1;5C"},
      {"Alt-R", 0x1300, ESC "r"},
      {"Alt-S", 0x1F00, ESC "s"},
      {"Alt-G", 0x2200, ESC "g"},
      {"Alt-C", 0x2E00, ESC "c"},
      {"Enter", 0x1C0D, "\r"},
      {"Backspace", 0x0E08, "\x7f"},
      {"Y", 0x1559, "Y"},
      {"n", 0x316E, "n"},
  };
  struct Family {
    const char* name;
    std::vector<std::pair<const char*, const char*>> different;  // key name, bytes
  };
  const Family kFamilies[] = {
      {"xterm, VTE, kitty, alacritty, foot, WezTerm, Konsole", {}},
      {"xterm in application cursor mode",
       {{"Up", ESC "OA"},
        {"Down", ESC "OB"},
        {"Left", ESC "OD"},
        {"Right", ESC "OC"},
        {"Home", ESC "OH"},
        {"End", ESC "OF"}}},
      {"Linux console",
       {{"F1", ESC "[[A"},
        {"F2", ESC "[[B"},
        {"F3", ESC "[[C"},
        {"F4", ESC "[[D"},
        {"F5", ESC "[[E"},
        {"Home", ESC "[1~"},
        {"End", ESC "[4~"},
        {"Enter", "\r"}}},
      {"rxvt, urxvt",
       {{"F1", ESC "[11~"},
        {"F2", ESC "[12~"},
        {"F3", ESC "[13~"},
        {"F4", ESC "[14~"},
        {"Home", ESC "[7~"},
        {"End", ESC "[8~"},
        {"Ctrl-Left", ESC "Od"},
        {"Ctrl-Right", ESC "Oc"},
        {"Backspace", "\x08"}}},
      {"tmux, GNU screen", {{"Home", ESC "[1~"}, {"End", ESC "[4~"}, {"Enter", "\n"}}},
  };
  for (const Family& family : kFamilies) {
    for (const Key& key : kKeys) {
      std::string bytes = key.xterm;
      for (const auto& [name, different] : family.different) {
        if (std::string(name) == key.name) bytes = different;
      }
      EXPECT_EQ(Hex(Decode(bytes)), Hex({key.key})) << family.name << ": " << key.name;
    }
  }
}

TEST(KeyDecoderDefinitions, TerminfoSequencesComeFirstAndLeaveTheRestAlone) {
  KeyDecoder decoder;
  decoder.Define(ESC "[99~", 0x3B00);  // a terminal's own F1, unknown to the conventions
  decoder.Define(ESC "Ow", 0x4F00);
  decoder.Define("x", 0x1234);  // not an escape sequence: ignored
  Feed(&decoder,
       ESC "[99~" ESC "[1;5D" ESC
           "Ow"
           "x" ESC "r",
       0);
  decoder.Tick(1000);
  EXPECT_EQ(Hex(Drain(&decoder)), Hex({0x3B00, 0x7300, 0x4F00, 0x2D78, 0x1300}));

  // Split across reads inside the pause, and a lone Escape after it.
  Feed(&decoder, ESC "[9", 0);
  EXPECT_EQ(decoder.MsUntilDeadline(0), kEscapePauseMs);
  Feed(&decoder, "9~", 10);
  Feed(&decoder, ESC, 20);
  decoder.Tick(20 + kEscapePauseMs - 1);
  EXPECT_EQ(Hex(Drain(&decoder)), Hex({0x3B00}));
  decoder.Tick(20 + kEscapePauseMs);
  EXPECT_EQ(Hex(Drain(&decoder)), Hex({0x011B}));
  EXPECT_EQ(decoder.MsUntilDeadline(100), -1);
}

}  // namespace
}  // namespace term
