// palload's command line: which files it takes (paledit's rules for a palette file), what it
// says about those it refuses, a wrong command line, and --help.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "files/palette_format.h"
#include "palload/palload_support.h"

namespace {

using palload_test::Folder;
using palload_test::Ran;
using palload_test::RunProgram;

// The test palette's bytes with one byte changed.
std::string WithByte(int index, int value) {
  std::string bytes = palload_test::TestPaletteFile();
  bytes[index] = static_cast<char>(value);
  return bytes;
}

// The byte that stores `value` as component `component` of entry `entry`.
int Stored(int entry, int component, int value) {
  return (value + entry + kPaletteFileConstant[component]) & 0xFF;
}

TEST(CommandLine, PaletteFilesByPaleditsRules) {
  // The test palette holds 0 and 63, the edges of what a file may hold.
  const std::string good = palload_test::TestPaletteFile();
  Folder reference;
  const Ran expected =
      RunProgram({PALLOAD_BINARY, "--export", "kitty", reference.Put("IT.PAL", good)});
  ASSERT_EQ(expected.code, 0);
  struct Case {
    const char* what;
    std::string bytes;  // the file's contents; "dir" and "none" are not files
    int code;
    const char* message;  // in the refusal, or nullptr when it is taken
  };
  const Case kCases[] = {
      {"a palette file", good, 0, nullptr},
      {"longer: its first 48 bytes", good + "trailing bytes", 0, nullptr},
      {"missing", "none", 1, "cannot open"},
      {"a folder", "dir", 1, "not a regular file"},
      {"empty", "", 1, "0 bytes long"},
      {"one byte short", good.substr(0, 47), 1, "47 bytes long"},
      {"first red 64", WithByte(0, Stored(0, 0, 64)), 1, "outside 0..63"},
      {"last blue -1", WithByte(47, Stored(15, 2, -1)), 1, "outside 0..63"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    std::string path = (folder.path() / "IT.PAL").string();
    if (c.bytes == "dir") {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    } else if (c.bytes != "none") {
      folder.Put("IT.PAL", c.bytes);
    }
    Ran ran = RunProgram({PALLOAD_BINARY, "--export", "kitty", path});
    EXPECT_EQ(ran.code, c.code) << ran.err;
    if (c.message == nullptr) {
      EXPECT_EQ(ran.err, "");
      EXPECT_EQ(ran.out, expected.out);
    } else {
      EXPECT_EQ(ran.out, "") << "nothing written for a refused file";
      EXPECT_NE(ran.err.find("palload: "), std::string::npos) << ran.err;
      EXPECT_NE(ran.err.find(path), std::string::npos) << "the file is named: " << ran.err;
      EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
    }
  }
}

TEST(CommandLine, AWrongCommandLineExitsWithTwo) {
  Folder folder;
  std::string file = folder.Put("IT.PAL", palload_test::TestPaletteFile());
  struct Case {
    std::vector<std::string> line;
    std::string message;  // how standard error begins; the usage follows, but for a format
  };
  const std::string usage = "Usage: palload [--from FORMAT] [--scheme NAME] FILE\n";
  const Case kCases[] = {
      {{}, usage},
      {{"--all"}, "palload: --all needs a FILE\n" + usage},
      {{"--all", "--export", "kitty", file},
       "palload: --all sets terminals, it writes no theme: not with --export\n" + usage},
      {{"--install", "kitty", "--export", "kitty", file},
       "palload: --export, --into and --all do not go with --install or --uninstall\n" + usage},
      {{"--install", "kitty", "--uninstall"}, "palload: --install or --uninstall, not both\n"},
      {{"--uninstall", "--from-picture", file},
       "palload: --uninstall takes nothing but a TERMINAL\n" + usage},
      {{"--install"}, "palload: --install needs the FILE to install\n" + usage},
      {{"--export"}, "palload: --export needs a FORMAT\n" + usage},
      {{"--export", "kitty", "--from", "base16"},
       "palload: --from is for a FILE, and none is given\n" + usage},
      {{"--export", "kitty", "--scheme", "Mine"},
       "palload: --scheme is for a FILE, and none is given\n" + usage},
      {{"--export", "vim", file}, "palload: no theme format called \"vim\""},
      {{"--frobnicate"}, "palload: unknown option: --frobnicate\n" + usage},
      {{"--from", "vim", file}, "palload: no theme format called \"vim\""},
      {{"--from", "kitty"}, usage},
      {{"--scheme"}, "palload: --scheme needs a NAME\n" + usage},
      {{"--version", file}, "palload: unknown option: --version\n" + usage},
      {{file, file}, "palload: one FILE only, not also " + file + "\n" + usage},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> argv = {PALLOAD_BINARY};
    argv.insert(argv.end(), c.line.begin(), c.line.end());
    SCOPED_TRACE(testing::PrintToString(c.line));
    Ran ran = RunProgram(argv);
    EXPECT_EQ(ran.code, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err.rfind(c.message, 0), 0u) << ran.err;
  }
}

// Each format --help lists is one that --export takes, all of them are listed, and each has
// an example that uses it.
TEST(CommandLine, HelpListsTheFormatsThatExportTakes) {
  Ran help = RunProgram({PALLOAD_BINARY, "--help"});
  ASSERT_EQ(help.code, 0);
  EXPECT_EQ(help.err, "");
  size_t start = help.out.find("Formats, each with an example:\n");
  ASSERT_NE(start, std::string::npos) << help.out;
  // "  name   what it is", then the example, indented further; a long example goes on over
  // lines that end in a backslash, so that it still pastes into a shell.
  std::vector<std::string> listed, examples;
  std::istringstream lines(help.out.substr(help.out.find('\n', start) + 1));
  for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;) {
    if (line[2] != ' ') {
      listed.push_back(line.substr(2, line.find(' ', 2) - 2));
      examples.emplace_back();
      continue;
    }
    ASSERT_FALSE(listed.empty()) << line;
    if (line.rfind(std::string(22, ' '), 0) != 0) continue;  // the description goes on
    std::string& example = examples.back();
    bool goes_on = !example.empty() && example.back() == '\\';
    if (goes_on) example.pop_back();
    if (example.empty() || goes_on) example += line.substr(line.find_first_not_of(' '));
  }
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_NE((" " + examples[i]).find(" palload "), std::string::npos) << examples[i];
    EXPECT_NE(examples[i].find(listed[i]), std::string::npos) << "not an example of it";
  }
  std::istringstream every_line(help.out);
  for (std::string line; std::getline(every_line, line);) {
    EXPECT_LE(line.size(), 80u) << line;
  }
  EXPECT_EQ(listed,
            (std::vector<std::string>{"pal",    "setvtrgb",  "linux-cmdline",  "xresources",
                                      "kitty",  "alacritty", "alacritty-yaml", "windows-terminal",
                                      "sh",     "ghostty",   "wezterm",        "foot",
                                      "iterm2", "konsole",   "xfce4-terminal", "gnome-terminal",
                                      "tilix",  "vscode",    "base16",         "base24",
                                      "gogh"}));
  Folder folder;
  std::string file = folder.Put("IT.PAL", palload_test::TestPaletteFile());
  for (const std::string& format : listed) {
    Ran ran = RunProgram({PALLOAD_BINARY, "--export", format, file});
    EXPECT_EQ(ran.code, 0) << format << ": " << ran.err;
    EXPECT_FALSE(ran.out.empty()) << format;
  }
}

TEST(CommandLine, VersionGoesToStandardOutput) {
  Ran ran = RunProgram({PALLOAD_BINARY, "--version"});
  EXPECT_EQ(ran.code, 0);
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.out.rfind("palload ", 0), 0u) << ran.out;
  EXPECT_EQ(ran.out.back(), '\n');
}

TEST(CommandLine, AThemeThatCannotBeWrittenIsReported) {
  Folder folder;
  std::string file = folder.Put("IT.PAL", palload_test::TestPaletteFile());
  Ran ran = RunProgram(
      {"/bin/sh", "-c",
       std::string("exec '") + PALLOAD_BINARY + "' --export kitty '" + file + "' > /dev/full"});
  EXPECT_EQ(ran.code, 1);
  EXPECT_NE(ran.err.find("cannot write"), std::string::npos) << ran.err;
}

}  // namespace
