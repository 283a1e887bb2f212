// Every theme that palload writes, read back by what consumes it: the X resources by xrdb on
// a virtual X display, the JSON and the TOML by Python's parsers, the console's colour file
// and kitty's lines by the rules of their readers, the shell script run by sh on a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "palload/palload_support.h"
#include "pty/pty_terminal.h"
#include "x11/virtual_display.h"

namespace {

using palload_test::Folder;
using palload_test::Ran;
using palload_test::RunOptions;
using palload_test::RunProgram;
using palload_test::SlotColor;
using palload_test::SlotHex;

const char* const kAnsiNames[8] = {"black", "red",     "green", "yellow",
                                   "blue",  "magenta", "cyan",  "white"};

Ran Export(const std::string& format, const std::string& file) {
  return RunProgram({PALLOAD_BINARY, "--export", format, file});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Prints every leaf of what Python parsed as "dotted.key type value", one a line.
std::map<std::string, std::string> ParsedByPython(const char* module, const char* load,
                                                  const std::string& text) {
  std::string script = std::string("import sys, ") + module +
                       "\n"
                       "def walk(path, value):\n"
                       "    if isinstance(value, dict):\n"
                       "        for key, item in value.items(): walk(path + [key], item)\n"
                       "    else:\n"
                       "        print('.'.join(path), type(value).__name__, value)\n"
                       "walk([], " +
                       load + ")\n";
  RunOptions options;
  options.input = text;
  Ran ran = RunProgram({PYTHON3_BINARY, "-c", script}, options);
  EXPECT_EQ(ran.code, 0) << ran.err;
  std::map<std::string, std::string> leaves;
  for (const std::string& line : Lines(ran.out)) {
    size_t space = line.find(' ');
    EXPECT_EQ(leaves.count(line.substr(0, space)), 0u) << "twice: " << line;
    leaves[line.substr(0, space)] = line.substr(space + 1);
  }
  return leaves;
}

using Exports = palload_test::WithPaletteFile;

TEST_F(Exports, SetvtrgbIsThreeLinesOfSixteenDecimals) {
  Ran ran = Export("setvtrgb", file_);
  ASSERT_EQ(ran.code, 0) << ran.err;
  ASSERT_EQ(ran.out.back(), '\n');
  std::vector<std::string> lines = Lines(ran.out);
  ASSERT_EQ(lines.size(), 3u) << ran.out;
  for (int component = 0; component < 3; ++component) {
    std::vector<std::string> fields;
    std::istringstream in(lines[component]);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 16u) << lines[component];
    for (int slot = 0; slot < 16; ++slot) {
      const std::string& field = fields[slot];
      ASSERT_FALSE(field.empty());
      ASSERT_EQ(field.find_first_not_of("0123456789"), std::string::npos) << field;
      palload_test::Rgb8 color = SlotColor(slot);
      EXPECT_EQ(std::stoi(field), component == 0   ? color.r
                                  : component == 1 ? color.g
                                                   : color.b)
          << "component " << component << " of slot " << slot;
    }
  }
}

TEST_F(Exports, XresourcesAreLoadedByXrdb) {
  Ran ran = Export("xresources", file_);
  ASSERT_EQ(ran.code, 0) << ran.err;
  std::string resources = folder_.Put("palette.Xresources", ran.out);
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  RunOptions options;
  options.env["DISPLAY"] = display.name();
  // -n prints the resources as they would be loaded, after the C preprocessor.
  Ran loaded = RunProgram({XRDB_BINARY, "-n", resources}, options);
  ASSERT_EQ(loaded.code, 0) << loaded.err;
  EXPECT_EQ(loaded.err, "") << "xrdb complained";
  std::map<std::string, std::string> values;
  for (const std::string& line : Lines(loaded.out)) {
    size_t colon = line.find(":\t");
    ASSERT_NE(colon, std::string::npos) << line;
    values[line.substr(0, colon)] = line.substr(colon + 2);
  }
  std::map<std::string, std::string> expected = {
      {"*foreground", SlotHex(7)}, {"*background", SlotHex(0)}, {"*cursorColor", SlotHex(7)}};
  for (int slot = 0; slot < 16; ++slot) expected["*color" + std::to_string(slot)] = SlotHex(slot);
  EXPECT_EQ(values, expected);
}

TEST_F(Exports, KittyHasTheKeysColor0ToColor15) {
  Ran ran = Export("kitty", file_);
  ASSERT_EQ(ran.code, 0) << ran.err;
  // kitty.conf: blank lines and lines that begin with # are skipped; otherwise a key, blanks,
  // the value.
  std::map<std::string, std::string> values;
  for (const std::string& line : Lines(ran.out)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream in(line);
    std::string key, value, rest;
    in >> key >> value;
    EXPECT_FALSE(in >> rest) << "more than a key and a value: " << line;
    EXPECT_EQ(values.count(key), 0u) << "twice: " << key;
    values[key] = value;
  }
  std::map<std::string, std::string> expected = {
      {"foreground", SlotHex(7)}, {"background", SlotHex(0)}, {"cursor", SlotHex(7)}};
  for (int slot = 0; slot < 16; ++slot) expected["color" + std::to_string(slot)] = SlotHex(slot);
  EXPECT_EQ(values, expected);
}

TEST_F(Exports, AlacrittyIsReadByATomlParser) {
  Ran ran = Export("alacritty", file_);
  ASSERT_EQ(ran.code, 0) << ran.err;
  // A palette file has no colours of its own for these: the ordinary text of a text screen.
  std::map<std::string, std::string> expected = {
      {"colors.primary.foreground", "str " + SlotHex(7)},
      {"colors.primary.background", "str " + SlotHex(0)},
      {"colors.cursor.cursor", "str " + SlotHex(7)},
      {"colors.cursor.text", "str " + SlotHex(0)}};
  for (int slot = 0; slot < 16; ++slot) {
    expected[std::string(slot < 8 ? "colors.normal." : "colors.bright.") + kAnsiNames[slot % 8]] =
        "str " + SlotHex(slot);
  }
  EXPECT_EQ(ParsedByPython("tomllib", "tomllib.load(sys.stdin.buffer)", ran.out), expected);
}

TEST_F(Exports, WindowsTerminalIsReadByAJsonParser) {
  const char* const kNames[16] = {"black",       "red",          "green",       "yellow",
                                  "blue",        "purple",       "cyan",        "white",
                                  "brightBlack", "brightRed",    "brightGreen", "brightYellow",
                                  "brightBlue",  "brightPurple", "brightCyan",  "brightWhite"};
  // The scheme is named after the file, with whatever a JSON string cannot hold as it is
  // made harmless.
  struct Case {
    const char* file;
    const char* name;
  };
  const Case kCases[] = {
      {"MINE.PAL", "MINE"},
      {"my theme.v2.pal", "my theme.v2"},
      {"q\"uote\\back\tslash.PAL", "q_uote_back_slash"},
      {"gr\xc3\xbcn.pal", "gr__n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    Ran ran = Export("windows-terminal", folder_.Put(c.file, palload_test::TestPaletteFile()));
    ASSERT_EQ(ran.code, 0) << ran.err;
    std::map<std::string, std::string> expected;
    expected["name"] = std::string("str ") + c.name;
    expected["background"] = "str " + SlotHex(0);
    expected["foreground"] = "str " + SlotHex(7);
    expected["cursorColor"] = "str " + SlotHex(7);
    for (int slot = 0; slot < 16; ++slot) expected[kNames[slot]] = "str " + SlotHex(slot);
    EXPECT_EQ(ParsedByPython("json", "json.load(sys.stdin)", ran.out), expected) << ran.out;
  }
}

// The script on a terminal that shows OSC 4, and with TERM=linux, where only the console's
// escape will do.
TEST_F(Exports, TheShellScriptSetsThePaletteAgain) {
  Ran ran = Export("sh", file_);
  ASSERT_EQ(ran.code, 0) << ran.err;
  std::string script = folder_.Put("mine.sh", ran.out);
  for (const char* term : {"xterm-256color", "linux"}) {
    SCOPED_TRACE(term);
    ptytest::StartOptions options;
    options.term = term;
    ptytest::PtyTerminal terminal;
    ASSERT_TRUE(terminal.Start("/bin/sh", {script}, options)) << terminal.error();
    std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(5000);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
    bool console = std::string(term) == "linux";
    EXPECT_EQ(ptytest::EscapeBytes(terminal.OutputSinceMark()),
              ptytest::EscapeBytes(console ? palload_test::ExpectedConsoleEscapes()
                                           : palload_test::ExpectedOsc4()));
    if (console) continue;
    ASSERT_EQ(terminal.PaletteSets().size(), 16u);
    for (int slot = 0; slot < 16; ++slot) {
      palload_test::Rgb8 color = SlotColor(slot);
      EXPECT_EQ(
          terminal.PaletteSets()[slot],
          (ptytest::PaletteSet{slot, static_cast<uint8_t>(color.r), static_cast<uint8_t>(color.g),
                               static_cast<uint8_t>(color.b)}));
    }
  }
}

}  // namespace
