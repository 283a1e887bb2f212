// The Linux console's own formats, setvtrgb's file and the kernel's arguments, the palette
// file of paledit, and the sh script that sends a theme's sequences to its terminal.
#include <string.h>

#include "files/palette_format.h"
#include "platform/terminal/codec/sequences.h"
#include "themes/format_parts.h"

namespace themes {

namespace {

// The Linux console's two formats hold the same lists: one channel of the 16 slots, in
// decimal, separated by commas. `where` names the list in a problem: "line 2".
Reading ReadChannel(const std::string& list, int channel, const std::string& where, Theme* theme) {
  std::vector<std::string> fields = Split(list, ',');
  if (fields.size() != 16) {
    return Faulty(where + " has " + std::to_string(fields.size()) + " numbers, not 16");
  }
  for (int slot = 0; slot < 16; ++slot) {
    uint8_t* channels[3] = {&theme->slots[slot].red, &theme->slots[slot].green,
                            &theme->slots[slot].blue};
    if (!Decimal(fields[slot], channels[channel])) {
      return Faulty(where + ": " + Shown(fields[slot]) + " is not a number 0..255");
    }
  }
  return Read();
}

std::string WriteChannel(const Theme& theme, int channel) {
  std::string out;
  for (int slot = 0; slot < 16; ++slot) {
    const Rgb8& color = theme.slots[slot];
    if (slot > 0) out += ',';
    out += std::to_string(channel == 0 ? color.red : channel == 1 ? color.green : color.blue);
  }
  return out;
}

}  // namespace

Reading ReadPal(const std::string& bytes, Theme* theme) {
  Pal_table table = {};
  switch (DecodePaletteFile(reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<int32_t>(bytes.size() > 1024 ? 1024 : bytes.size()),
                            table)) {
    case PaletteFileVerdict::kDecoded:
      break;
    case PaletteFileVerdict::kTooShort:
      return NotThisFormat(std::to_string(bytes.size()) + " bytes long, a palette file has " +
                           std::to_string(kPaletteFileBytes));
    case PaletteFileVerdict::kOutOfRange:
      return NotThisFormat("it holds a colour outside 0..63");
  }
  for (int vga = 0; vga < 16; ++vga) {
    platform::Rgb6 color{static_cast<uint8_t>(table[vga].r), static_cast<uint8_t>(table[vga].g),
                         static_cast<uint8_t>(table[vga].b)};
    theme->slots[platform::AnsiSlot(vga)] = platform::ToRgb8(color);
  }
  TakeStandIns(theme);
  return Read();
}

std::string WritePal(const Theme& theme) {
  Pal_table table = {};
  for (int vga = 0; vga < 16; ++vga) {
    const Rgb8& color = theme.slots[platform::AnsiSlot(vga)];
    platform::Rgb6 rounded = platform::ToRgb6(color);
    table[vga] = Pal_rec{0, rounded.red, rounded.green, rounded.blue};
  }
  uint8_t bytes[kPaletteFileBytes];
  EncodePaletteFile(table, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Three lines, red, green and blue, of the 16 slots' channels in decimal.
Reading ReadSetvtrgb(const std::string& text, Theme* theme) {
  std::vector<std::string> lines;
  for (size_t position = 0; position < text.size();) {
    std::string line = Trimmed(NextLine(text, &position));
    if (!line.empty()) lines.push_back(line);
  }
  if (lines.empty() || lines[0].find(',') == std::string::npos || lines[0][0] < '0' ||
      lines[0][0] > '9') {
    return NotThisFormat("not three lines of 16 numbers");
  }
  if (lines.size() != 3) return Faulty(std::to_string(lines.size()) + " lines, not 3");
  for (int channel = 0; channel < 3; ++channel) {
    Reading reading =
        ReadChannel(lines[channel], channel, "line " + std::to_string(channel + 1), theme);
    if (reading.verdict != Verdict::kRead) return reading;
  }
  TakeStandIns(theme);
  return Read();
}

std::string WriteSetvtrgb(const Theme& theme) {
  std::string out;
  for (int channel = 0; channel < 3; ++channel) out += WriteChannel(theme, channel) + '\n';
  return out;
}

namespace {

// The kernel's arguments that set the console's colours before anything runs, in the slots'
// (ANSI) order as the console keeps them. Read from a whole command line too, such as
// /proc/cmdline: the other arguments are passed over, and of one given twice the last counts,
// as the kernel takes it.
const char* const kCmdlineKeys[3] = {"vt.default_red=", "vt.default_grn=", "vt.default_blu="};

}  // namespace

Reading ReadLinuxCmdline(const std::string& text, Theme* theme) {
  std::string lists[3];
  bool found[3] = {};
  for (size_t start = text.find_first_not_of(" \t\r\n"); start != std::string::npos;) {
    size_t end = text.find_first_of(" \t\r\n", start);
    std::string word = text.substr(start, end == std::string::npos ? end : end - start);
    for (int channel = 0; channel < 3; ++channel) {
      if (word.rfind(kCmdlineKeys[channel], 0) != 0) continue;
      lists[channel] = word.substr(strlen(kCmdlineKeys[channel]));
      found[channel] = true;
    }
    start = end == std::string::npos ? end : text.find_first_not_of(" \t\r\n", end);
  }
  if (!found[0] && !found[1] && !found[2]) {
    return NotThisFormat("no vt.default_red=, vt.default_grn= or vt.default_blu=");
  }
  for (int channel = 0; channel < 3; ++channel) {
    if (!found[channel]) return Faulty(std::string("no ") + kCmdlineKeys[channel]);
    std::string key = kCmdlineKeys[channel];
    Reading reading = ReadChannel(lists[channel], channel, key.substr(0, key.size() - 1), theme);
    if (reading.verdict != Verdict::kRead) return reading;
  }
  TakeStandIns(theme);
  return Read();
}

std::string WriteLinuxCmdline(const Theme& theme) {
  std::string out;
  for (int channel = 0; channel < 3; ++channel) {
    out += (channel > 0 ? " " : "") + std::string(kCmdlineKeys[channel]) +
           WriteChannel(theme, channel);
  }
  return out + "\n";
}

// The bytes of `sequence` as printf's format has them: the control characters as octal
// escapes. Nothing else in a palette sequence is special to printf or inside single quotes.
std::string PrintfEscaped(const std::string& sequence) {
  std::string escaped;
  for (char byte : sequence) {
    if (byte == '\x1b') {
      escaped += "\\033";
    } else if (byte == '\a') {
      escaped += "\\007";
    } else {
      escaped += byte;
    }
  }
  return escaped;
}

// The sh script's own sequences, OSC 4 "ESC ] 4 ; slot ; rgb:rr/gg/bb" and OSC 10, 11 and 12
// "ESC ] 1x ; rgb:rr/gg/bb", written in printf's octal escapes; its second half, for the
// console, says the same.
Reading ReadSh(const std::string& text, Theme* theme) {
  Values values;
  const std::string start = PrintfEscaped(term::kOsc4Introducer);
  for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
    size_t semicolon = text.find(';', at + start.size());
    size_t end = text.find("\\007", at);
    if (semicolon == std::string::npos || end == std::string::npos || end < semicolon) continue;
    values[text.substr(at + start.size(), semicolon - at - start.size())] =
        text.substr(semicolon + 1, end - semicolon - 1);
  }
  Names names = Numbered("");
  const std::pair<term::DefaultColor, std::string*> extras[3] = {
      {term::DefaultColor::kForeground, &names.foreground},
      {term::DefaultColor::kBackground, &names.background},
      {term::DefaultColor::kCursor, &names.cursor}};
  for (const auto& [which, name] : extras) {
    *name = PrintfEscaped(term::DefaultColorAnswerStart(which));
    size_t at = text.find(*name);
    size_t end = text.find("\\007", at);
    if (at != std::string::npos && end != std::string::npos) {
      values[*name] = text.substr(at + name->size(), end - at - name->size());
    }
  }
  return FromValues(values, names, theme);
}

namespace {

std::string PrintfLine(const std::string& sequence) {
  return "  printf '" + PrintfEscaped(sequence) + "'\n";
}

}  // namespace

// The same sequences that palload itself sends, one printf a colour.
std::string WriteSh(const Theme& theme) {
  std::string out = std::string("#!/bin/sh\n# ") + kMadeBy +
                    "\n# Run in a terminal, it sets them there again.\n"
                    "if [ \"$TERM\" = linux ]; then\n";
  for (bool console : {true, false}) {
    std::string sequences = SlotSequences(theme, console);
    if (!console) sequences += DefaultColorSequences(theme);
    for (const std::string& sequence : EachSequence(sequences)) out += PrintfLine(sequence);
    if (console) out += "else\n";
  }
  return out + "fi\n";
}

}  // namespace themes
