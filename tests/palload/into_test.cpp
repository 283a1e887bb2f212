// palload --export FORMAT --into THEME: a palette file's colours written back into the
// theme it came from. The sample themes are copied into a folder, their colours taken as a
// palette file (6 bits), colour 4 of it changed, and that file written into the copy: the
// copy must then differ from the sample in colour 4's value alone, each other colour's text
// as it was to the bit though the palette file rounded it, and the parser of its syntax must
// read the new value. Then the files that must be refused, each left as it was.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "palload/palload_support.h"
#include "palload/samples.h"

namespace {

using palload_test::Folder;
using palload_test::Ran;
using palload_test::RunOptions;
using palload_test::RunProgram;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The palette file of `theme`'s colours with VGA colour 4 (ANSI slot 1, red) set to 43, 20,
// 60: #ae51f3 in eight bits. A palette file's byte is the component + the entry + 2Dh, 5Ah
// or 87h for red, green and blue.
std::string WithColor4Changed(const Folder& folder, const std::string& theme) {
  Ran pal = RunProgram({PALLOAD_BINARY, "--export", "pal", theme});
  EXPECT_EQ(pal.code, 0) << pal.err;
  std::string bytes = pal.out;
  EXPECT_EQ(bytes.size(), 48u);
  const int kNew[3] = {43, 20, 60}, kConstant[3] = {0x2D, 0x5A, 0x87};
  for (int c = 0; c < 3 && bytes.size() == 48; ++c) {
    bytes[3 * 4 + c] = static_cast<char>(kNew[c] + 4 + kConstant[c]);
  }
  return folder.Put("EDITED.PAL", bytes);
}

// Python's own reader of property lists, slot 1's sRGB components as #rrggbb.
const char kItermConsumer[] =
    "import plistlib\nc = plistlib.loads(sys.stdin.buffer.read())['Ansi 1 Color']\n"
    "print('#' + ''.join('%02x' % round(c[k + ' Component'] * 255) for k in ('Red', 'Green',"
    " 'Blue')))";

struct IntoCase {
  const char* format;
  const char* sample;
  const char* before;  // colour 4's value in the sample, with what stands around it
  const char* after;   // the same with the new value, in the sample's own notation
  // A script that prints slot 1 (red) as the parser of the file's syntax reads it, or nullptr,
  // and what it must print.
  const char* consumer;
  const char* read = "#ae51f3";
  // Where colour 4 stands more than once (sh's two halves, setvtrgb's three lines): each
  // other place, before and after.
  std::vector<std::pair<std::string, std::string>> more = {};
};
const IntoCase kIntoCases[] = {
    {"kitty", "kitty.conf", "color1  #11ee08\n", "color1  #ae51f3\n", nullptr},
    {"xresources", "Xresources", "XTerm*color1: rgb:1111/eeee/0808\n",
     "XTerm*color1: rgb:aeae/5151/f3f3\n", nullptr},
    {"alacritty", "alacritty.toml", "red = \"#11ee08\"", "red = \"#ae51f3\"",
     "import tomllib\nprint(tomllib.load(sys.stdin.buffer)['colors']['normal']['red'])"},
    {"alacritty-yaml", "alacritty.yml", "red:     '#11ee08'", "red:     '#ae51f3'",
     "import yaml\nprint(yaml.safe_load(sys.stdin)['colors']['normal']['red'])"},
    {"foot", "foot.ini", "regular1=11ee08\n", "regular1=ae51f3\n",
     "import configparser\np = configparser.ConfigParser(interpolation=None)\n"
     "p.read_string(sys.stdin.read())\nprint(p['colors']['regular1'])",
     "ae51f3"},
    {"windows-terminal", "windows-terminal.json", "\"red\": \"#11EE08\"", "\"red\": \"#AE51F3\"",
     "import json\nprint(json.load(sys.stdin)['red'])", "#AE51F3"},
    {"base16", "base16.yaml", "base08: \"887740\"", "base08: \"ae51f3\"",
     "import yaml\nprint(yaml.safe_load(sys.stdin)['base08'])", "ae51f3"},
    {"base24", "base24.yaml", "base12: \"#11ee08\"", "base12: \"#ae51f3\"",
     "import yaml\nprint(yaml.safe_load(sys.stdin)['palette']['base12'])"},
    {"gogh", "gogh.yml", "color_02: '#11EE08'", "color_02: '#AE51F3'",
     "import yaml\nprint(yaml.safe_load(sys.stdin)['color_02'])", "#AE51F3"},
    {"wezterm", "wezterm.toml", "\"#11ee08\", # red", "\"#ae51f3\", # red",
     "import tomllib\nprint(tomllib.load(sys.stdin.buffer)['colors']['ansi'][1])"},
    {"tilix", "tilix.json", "\"#11ee08\",", "\"#ae51f3\",",
     "import json\nprint(json.load(sys.stdin)['palette'][1])"},
    {"konsole", "Mine.colorscheme", "[Color1]\nColor=17,238,8\n", "[Color1]\nColor=174,81,243\n",
     "import configparser\np = configparser.ConfigParser(interpolation=None)\n"
     "p.read_string(sys.stdin.read())\nprint(p['Color1']['Color'])",
     "174,81,243"},
    {"ghostty", "ghostty", "palette = 1=#11ee08\n", "palette = 1=#ae51f3\n", nullptr},
    {"xfce4-terminal", "terminalrc", ";rgb(17,238,8);", ";rgb(174,81,243);",
     "import configparser\np = configparser.ConfigParser(interpolation=None)\n"
     "p.optionxform = str\np.read_string(sys.stdin.read())\n"
     "print(p['Configuration']['ColorPalette'].split(';')[1])",
     "rgb(174,81,243)"},
    {"gnome-terminal", "gnome-terminal.dconf", "'rgb(17,238,8)'", "'rgb(174,81,243)'",
     "import ast, configparser\np = configparser.ConfigParser(interpolation=None)\n"
     "p.read_string(sys.stdin.read())\n"
     "print(ast.literal_eval(p[p.sections()[0]]['palette'])[1])",
     "rgb(174,81,243)"},
    {"sh",
     "palette.sh",
     "\\033]4;1;rgb:11/ee/08\\007",
     "\\033]4;1;rgb:ae/51/f3\\007",
     "import re, subprocess\nscript = sys.stdin.buffer.read()\nfor term in ('xterm', 'linux'):\n"
     "  out = subprocess.run(['sh'], input=script, capture_output=True, env={'TERM': term})\n"
     "  print(re.search('\\x1b\\\\](?:4;1;|P1)([^\\x07\\x1b]*)', out.stdout.decode()).group(1))",
     "rgb:ae/51/f3\nae51f3",
     {{"\\033]P111ee08", "\\033]P1ae51f3"}}},
    {"vscode", "settings.json", "\"terminal.ansiRed\": \"#11ee08\"",
     "\"terminal.ansiRed\": \"#ae51f3\"",
     // JSON with the comments and trailing commas that VS Code's settings allow.
     "import json, re\nt = re.sub(r'//[^\\n]*|/\\*.*?\\*/', '', sys.stdin.read(), flags=re.S)\n"
     "t = re.sub(r',(\\s*[}\\]])', r'\\1', t)\n"
     "print(json.loads(t)['workbench.colorCustomizations']['terminal.ansiRed'])"},
    {"iterm2", "Mine.itermcolors",
     "<real>0.03137254901960784</real>\n\t\t<key>Color Space</key>\n\t\t<string>sRGB</string>\n"
     "\t\t<key>Green Component</key>\n\t\t<real>0.9333333333333333</real>\n"
     "\t\t<key>Red Component</key>\n\t\t<real>0.06666666666666667</real>",
     "<real>0.95294117647058818</real>\n\t\t<key>Color Space</key>\n\t\t<string>sRGB</string>\n"
     "\t\t<key>Green Component</key>\n\t\t<real>0.31764705882352939</real>\n"
     "\t\t<key>Red Component</key>\n\t\t<real>0.68235294117647061</real>",
     kItermConsumer},
    {"linux-cmdline",
     "cmdline",
     "vt.default_red=0,17,34,",
     "vt.default_red=0,174,34,",
     nullptr,
     "",
     {{"=255,238,221,", "=255,81,221,"}, {"=0,8,16,", "=0,243,16,"}}},
    {"setvtrgb",
     "vtrgb",
     "0,17,34,",
     "0,174,34,",
     "print(','.join(line.split(',')[1] for line in sys.stdin.read().split()))",
     "174,81,243",
     {{"255,238,221,", "255,81,221,"}, {"0,8,16,", "0,243,16,"}}},
};

TEST(Into, ColourFourAloneChangesAndItsParserReadsIt) {
  for (const IntoCase& into : kIntoCases) {
    SCOPED_TRACE(into.format);
    Folder folder;
    std::string sample = palload_test::ReadSample(into.sample);
    size_t at = sample.find(into.before);
    ASSERT_NE(at, std::string::npos) << "the sample has changed";
    ASSERT_EQ(sample.find(into.before, at + 1), std::string::npos);
    std::string theme = folder.Put(into.sample, sample);
    std::string pal = WithColor4Changed(folder, theme);
    Ran ran = RunProgram({PALLOAD_BINARY, "--export", into.format, "--into", theme, pal});
    ASSERT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(ran.out, "");
    std::string expected = sample;
    expected.replace(at, strlen(into.before), into.after);
    for (const auto& [before, after] : into.more) {
      size_t other = expected.find(before);
      ASSERT_NE(other, std::string::npos) << "the sample has changed";
      expected.replace(other, before.size(), after);
    }
    std::string written = Contents(theme);
    EXPECT_EQ(written, expected);
    // palload's reader of the format, which every other consumer's reading is checked with.
    Ran again = RunProgram({PALLOAD_BINARY, "--export", "kitty", "--from", into.format, theme});
    EXPECT_NE(again.out.find("\ncolor1 #ae51f3\n"), std::string::npos) << again.out << again.err;
    if (into.consumer == nullptr) continue;
    RunOptions options;
    options.input = written;
    Ran read = RunProgram({PYTHON3_BINARY, "-c", std::string("import sys\n") + into.consumer},
                          options);
    EXPECT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(read.out, std::string(into.read) + "\n");
  }
}

// Each format's own export, as palload writes it, takes colour 4 back: palload reads it so,
// and every other colour as the export had it (base16's bright red is its red).
TEST(Into, EveryFormatsOwnExportTakesColourFourBack) {
  const char* const kFormats[] = {"kitty",
                                  "xresources",
                                  "alacritty",
                                  "alacritty-yaml",
                                  "foot",
                                  "windows-terminal",
                                  "base16",
                                  "base24",
                                  "gogh",
                                  "wezterm",
                                  "tilix",
                                  "konsole",
                                  "ghostty",
                                  "sh",
                                  "vscode",
                                  "xfce4-terminal",
                                  "gnome-terminal",
                                  "setvtrgb",
                                  "linux-cmdline",
                                  "iterm2",
                                  "pal"};
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    Folder folder;
    Ran exported =
        RunProgram({PALLOAD_BINARY, "--export", format, std::string(SAMPLES_DIR) + "/kitty.conf"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    std::string theme = folder.Put("theme", exported.out);
    auto read = [&] {
      Ran ran = RunProgram({PALLOAD_BINARY, "--export", "kitty", "--from", format, theme});
      EXPECT_EQ(ran.code, 0) << ran.err;
      return ran.out;
    };
    std::string before = read();
    Ran ran = RunProgram(
        {PALLOAD_BINARY, "--export", format, "--into", theme, WithColor4Changed(folder, theme)});
    ASSERT_EQ(ran.code, 0) << ran.err;
    std::string expected = before;
    for (const char* slot : {"\ncolor1 ", "\ncolor9 "}) {
      if (slot[6] == '9' && strcmp(format, "base16") != 0) continue;
      size_t at = expected.find(slot);
      ASSERT_NE(at, std::string::npos) << expected;
      expected.replace(at + strlen(slot), 7, "#ae51f3");
    }
    EXPECT_EQ(read(), expected);
  }
}

// A colour in Display P3 or macOS's Generic RGB stays in its space: its components are those
// that iTerm2 turns into the new sRGB colour, and nothing else of the file changes.
TEST(Into, AnIterm2ColourStaysInItsColourSpace) {
  const std::string sample = palload_test::ReadSample("Mine.itermcolors");
  const std::string srgb = "\t\t<key>Color Space</key>\n\t\t<string>sRGB</string>\n";
  for (const char* own : {"\t\t<key>Color Space</key>\n\t\t<string>P3</string>\n", ""}) {
    SCOPED_TRACE(*own == '\0' ? "no space: Generic RGB" : "P3");
    Folder folder;
    std::string text = sample;
    const size_t from = text.find("<key>Ansi 1 Color</key>");
    size_t at = text.find(srgb, from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, srgb.size(), own);
    const size_t to = text.find("</dict>", from);
    std::string theme = folder.Put("Mine.itermcolors", text);
    Ran ran = RunProgram(
        {PALLOAD_BINARY, "--export", "iterm2", "--into", theme, WithColor4Changed(folder, theme)});
    ASSERT_EQ(ran.code, 0) << ran.err;
    std::string written = Contents(theme);
    EXPECT_EQ(written.substr(0, from), text.substr(0, from));
    ASSERT_GE(written.size(), text.size() - to);
    EXPECT_EQ(written.substr(written.size() - (text.size() - to)), text.substr(to));
    // The space stays as it was, none where it had none.
    size_t named = written.find(*own != '\0' ? own : "<key>Color Space</key>", from);
    EXPECT_EQ(named, *own != '\0' ? at : written.find("<key>Color Space</key>", to));
    Ran read = RunProgram({PALLOAD_BINARY, "--export", "kitty", theme});
    EXPECT_NE(read.out.find("\ncolor1 #ae51f3\n"), std::string::npos) << read.out << read.err;
  }
}

// dconf itself takes the profile dump written into: loaded on a session bus of the test's
// own, the profile's palette holds the new colour 4 and the old others.
TEST(Into, AGnomeTerminalDumpWrittenIntoLoadsIntoDconf) {
  Folder folder;
  std::string sample = palload_test::ReadSample("gnome-terminal.dconf");
  std::string theme = folder.Put("profile.dconf", sample);
  Ran ran = RunProgram({PALLOAD_BINARY, "--export", "gnome-terminal", "--into", theme,
                        WithColor4Changed(folder, theme)});
  ASSERT_EQ(ran.code, 0) << ran.err;
  RunOptions options;
  options.env["HOME"] = folder.path().string();
  options.env["XDG_CONFIG_HOME"] = (folder.path() / "config").string();
  options.env["XDG_RUNTIME_DIR"] = folder.path().string();
  const std::string base = "/org/gnome/terminal/legacy/profiles:/";
  Ran read = RunProgram({DBUS_RUN_SESSION_BINARY, "--", "/bin/sh", "-c",
                         "dconf load " + base + " < '" + theme + "' && dconf read " + base +
                             ":b1dcc9dd-5262-4d8d-a863-c897e6d979b9/palette"},
                        options);
  ASSERT_EQ(read.code, 0) << read.err;
  std::string palette = sample.substr(sample.find("palette=") + 8);
  palette = palette.substr(0, palette.find('\n'));
  palette.replace(palette.find("'rgb(17,238,8)'"), 15, "'rgb(174,81,243)'");
  EXPECT_EQ(read.out, palette + "\n");
}

// A theme of eight bits written into itself changes nothing; one whose colours palload writes
// in its own notation takes each of them where the file had another.
TEST(Into, AThemesOwnColoursLeaveItAsItWas) {
  Folder folder;
  std::string sample = palload_test::ReadSample("Xresources");
  std::string theme = folder.Put("Xresources", sample);
  Ran ran = RunProgram({PALLOAD_BINARY, "--export", "xresources", "--into", theme,
                        std::string(SAMPLES_DIR) + "/Xresources"});
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(Contents(theme), sample);
}

// The scheme --into-scheme names, of a settings.json that holds two: the other one, and
// every comment and setting around them, stay as they were.
TEST(Into, TheSchemeOfASettingsFileThatIsNamed) {
  Folder folder;
  std::string sample = palload_test::ReadSample("windows-terminal-settings.json");
  std::string theme = folder.Put("settings.json", sample);
  Ran pal_ran = RunProgram({PALLOAD_BINARY, "--export", "pal", "--scheme", "White", theme});
  ASSERT_EQ(pal_ran.code, 0) << pal_ran.err;
  std::string pal = WithColor4Changed(folder, folder.Put("only-white.PAL", pal_ran.out));
  Ran ran = RunProgram({PALLOAD_BINARY, "--export", "windows-terminal", "--into", theme,
                        "--into-scheme", "White", pal});
  ASSERT_EQ(ran.code, 0) << ran.err;
  size_t white_at = sample.find("\"name\": \"White\"");
  ASSERT_NE(white_at, std::string::npos);
  size_t red = sample.find("\"red\": \"", white_at) + 8;
  std::string expected = sample;
  expected.replace(red, 7, "#AE51F3");
  EXPECT_EQ(Contents(theme), expected);
  Ran without = RunProgram({PALLOAD_BINARY, "--export", "windows-terminal", "--into", theme, pal});
  EXPECT_EQ(without.code, 1);
  EXPECT_NE(without.err.find("--scheme NAME picks one"), std::string::npos) << without.err;
}

// Each refused with a message that says why, exit 1, and the file as it was.
struct Refusal {
  const char* name;
  const char* format;
  const char* theme;    // the sample written into
  const char* without;  // a line taken out of it, or nullptr
  const char* beside;   // a sample it includes, put beside it, or nullptr
  bool with_extras;     // the input is kitty.conf, with a foreground, not a palette file
  const char* message;
};
const Refusal kRefusals[] = {
    {"a file of another format", "kitty", "alacritty.toml", nullptr, nullptr, false,
     "is not a kitty theme"},
    {"colours that come from a file it includes", "kitty", "includes/kitty.conf", nullptr,
     "includes/current-theme.conf", false, "has no \"color0\" of its own"},
    {"a foreground it lacks", "kitty", "kitty.conf", "foreground #e0e1e2\n", nullptr, true,
     "has no \"foreground\" of its own"},
    {"a binary property list", "iterm2", "Mine-binary.itermcolors", nullptr, nullptr, false,
     "is a binary property list, which palload cannot write into"},
};

TEST(Into, RefusedFilesStayAsTheyWere) {
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.name);
    Folder folder;
    std::string sample = palload_test::ReadSample(refusal.theme);
    if (refusal.without != nullptr) {
      size_t line = sample.find(refusal.without);
      ASSERT_NE(line, std::string::npos);
      sample.erase(line, strlen(refusal.without));
    }
    std::string theme = folder.Put("theme", sample);
    if (refusal.beside != nullptr) {
      std::string name = std::filesystem::path(refusal.beside).filename().string();
      folder.Put(name, palload_test::ReadSample(refusal.beside));
    }
    std::string input = std::string(SAMPLES_DIR) + "/kitty.conf";
    if (!refusal.with_extras) input = WithColor4Changed(folder, input);
    Ran ran = RunProgram({PALLOAD_BINARY, "--export", refusal.format, "--into", theme, input});
    EXPECT_EQ(ran.code, 1);
    EXPECT_NE(ran.err.find(refusal.message), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("nothing was written"), std::string::npos) << ran.err;
    EXPECT_EQ(Contents(theme), sample);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1 + (refusal.with_extras ? 0 : 1) + (refusal.beside != nullptr ? 1 : 0))
        << "a file left beside it";
  }
}

// A read-only theme is not replaced, even by root, who could; one reached through a link is
// changed where the link leads, the link and the file's permissions as they were.
TEST(Into, ReadOnlyRefusedAndALinkFollowed) {
  Folder folder;
  std::string sample = palload_test::ReadSample("kitty.conf");
  std::string theme = folder.Put("kitty.conf", sample);
  std::string pal = WithColor4Changed(folder, theme);
  std::string expected = sample;
  expected.replace(expected.find("#11ee08"), 7, "#ae51f3");

  ASSERT_EQ(chmod(theme.c_str(), 0444), 0);
  Ran ran = RunProgram({PALLOAD_BINARY, "--export", "kitty", "--into", theme, pal});
  EXPECT_EQ(ran.code, 1);
  EXPECT_NE(ran.err.find("is read-only; nothing was written"), std::string::npos) << ran.err;
  EXPECT_EQ(Contents(theme), sample);

  ASSERT_EQ(chmod(theme.c_str(), 0640), 0);
  std::filesystem::create_directory(folder.path() / "config");
  std::string link = (folder.path() / "config" / "theme.conf").string();
  std::filesystem::create_symlink("../kitty.conf", link);
  ran = RunProgram({PALLOAD_BINARY, "--export", "kitty", "--into", link, pal});
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Contents(theme), expected);
  struct stat info;
  ASSERT_EQ(stat(theme.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  auto count = [](const std::filesystem::path& path) {
    return std::distance(std::filesystem::directory_iterator(path),
                         std::filesystem::directory_iterator());
  };
  EXPECT_EQ(count(folder.path() / "config"), 1) << "something left beside the link";
  EXPECT_EQ(count(folder.path()), 3) << "something left beside the file";
}

}  // namespace
