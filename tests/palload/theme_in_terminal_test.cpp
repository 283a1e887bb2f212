// palload's exports used by the terminals themselves: each terminal started on a private X
// display with the theme palload wrote for it, printing a bar of its 16 colours, and judged by
// the pixels of its window. The theme comes from a Tilix scheme, so its colours have eight
// bits a channel and a background of its own, none of them a terminal's default.
#include <gtest/gtest.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "palload/palload_support.h"
#include "real_terminals/x_client.h"
#include "x11/virtual_display.h"
#include "x11/x_program.h"

namespace {

using palload_test::Folder;
using palload_test::Ran;
using palload_test::RunProgram;

// The Tilix sample's colours: slot i (17i, 255 - 17i, 8i), background 101112.
Rgb8 SampleSlot(int slot) { return Rgb8{17 * slot, 255 - 17 * slot, 8 * slot}; }
const Rgb8 kSampleBackground{0x10, 0x11, 0x12};

// A line of blocks in the terminal's own text colour, then sixteen lines, each twenty cells of
// one slot's background colour; the cursor waits below them in its own.
const char kBar[] =
    "printf '%s\\n' '\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588'; "
    "for n in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do "
    "printf '\\033[48;5;%sm%20s\\033[0m\\n' $n ''; done; sleep 60";

// A Tilix scheme made the default profile, key by key as Tilix's preferences make it when the
// scheme is chosen (its "use-" switches are the profile's "-set" keys), as a dconf keyfile,
// with the warning of a shell without VTE's start-up script dismissed.
const char kTilixProfile[] = R"(import json, sys
scheme = json.load(open(sys.argv[1]))
keys = {"use-theme-colors": scheme.get("use-theme-colors", False)}
if not keys["use-theme-colors"]:
    keys["foreground-color"] = scheme["foreground-color"]
    keys["background-color"] = scheme["background-color"]
    for switch, key, colors in (
            ("use-bold-color", "bold-color-set", ["bold-color"]),
            ("use-badge-color", "badge-color-set", ["badge-color"]),
            ("use-highlight-color", "highlight-colors-set",
             ["highlight-foreground-color", "highlight-background-color"]),
            ("use-cursor-color", "cursor-colors-set",
             ["cursor-foreground-color", "cursor-background-color"])):
        keys[key] = scheme.get(switch, False)
        if keys[key]:
            keys.update((color, scheme[color]) for color in colors)
keys["palette"] = scheme["palette"]
def value(v):
    if isinstance(v, bool): return "true" if v else "false"
    if isinstance(v, list): return "[" + ", ".join(value(item) for item in v) + "]"
    return "'" + v + "'"
profile = "2b7c4080-0ddd-46c5-8f23-563fd3ba789d"
print("[com/gexperts/Tilix]\nwarn-vte-config-issue=false\n")
print("[com/gexperts/Tilix/profiles]\nlist=['%s']\ndefault='%s'\n" % (profile, profile))
print("[com/gexperts/Tilix/profiles/%s]\nvisible-name='palload'" % profile)
for key, v in keys.items(): print(key + "=" + value(v))
)";

struct TerminalCase {
  const char* name;
  const char* program;
  const char* package;
  const char* format;  // palload's export that the terminal reads
  const char* theme;   // where it is put in the test's folder
  // A change to the export before the terminal reads it, or nullptrs.
  const char* replace;
  const char* with;
  // Files of the terminal's own settings beside it, each a name in the folder and its text.
  std::vector<std::pair<const char*, const char*>> settings;
  // The command line, {theme} the exported file and {folder} a folder of the test's own.
  std::vector<std::string> command;
  std::vector<std::pair<std::string, std::string>> environment;
  // The theme file gives the cursor its colour (Konsole's colour schemes have none).
  bool has_cursor = true;
};

const TerminalCase kTerminals[] = {
    {"kitty",
     "kitty",
     "kitty",
     "kitty",
     "kitty.conf",
     nullptr,
     nullptr,
     {},
     {"kitty", "--config", "{theme}", "-o", "font_size=12", "-o", "remember_window_size=no", "sh",
      "-c", kBar},
     // No GPU here: Mesa's software renderer.
     {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"KITTY_CONFIG_DIRECTORY", "{folder}"}}},
    // Debian 12's alacritty 0.11, which reads YAML only.
    {"alacritty",
     "alacritty",
     "alacritty",
     "alacritty-yaml",
     "alacritty.yml",
     nullptr,
     nullptr,
     {},
     {"alacritty", "--config-file", "{theme}", "-e", "sh", "-c", kBar},
     {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"XDG_CONFIG_HOME", "{folder}"}}},
    // A colour scheme's keys are those of xfce4-terminal's own settings, which it reads at
    // start from [Configuration] in its terminalrc.
    {"xfce4_terminal",
     "xfce4-terminal",
     "xfce4-terminal",
     "xfce4-terminal",
     "xfce4/terminal/terminalrc",
     "[Scheme]",
     "[Configuration]",
     {},
     {"xfce4-terminal", "--disable-server", "-x", "sh", "-c", kBar},
     {{"XDG_CONFIG_HOME", "{folder}"}, {"HOME", "{folder}"}}},
    // gnome-terminal keeps its profiles in dconf: on a session bus of the test's own, the
    // export's script adds one, and the terminal opens a window with it, the new profile
    // being the list's last.
    {"gnome_terminal",
     "gnome-terminal",
     "gnome-terminal",
     "gnome-terminal",
     "profile.sh",
     nullptr,
     nullptr,
     {},
     {DBUS_RUN_SESSION_BINARY, "--", "sh", "-c",
      "sh \"$0\" >/dev/null && "
      "list=$(dconf read /org/gnome/terminal/legacy/profiles:/list | tr -d \"[]',\") && "
      "exec gnome-terminal --wait --profile=\"${list##* }\" -- sh -c \"$1\"",
      "{theme}", kBar},
     {{"HOME", "{folder}"},
      {"XDG_CONFIG_HOME", "{folder}/config"},
      {"XDG_RUNTIME_DIR", "{folder}"}}},
    // Konsole takes a colour scheme through a profile that names it.
    {"konsole",
     "konsole",
     "konsole",
     "konsole",
     "konsole/Mine.colorscheme",
     nullptr,
     nullptr,
     {{"konsole/Mine.profile", "[Appearance]\nColorScheme=Mine\n\n[General]\nName=Mine\n"}},
     {"konsole", "--profile", "Mine", "-e", "sh", "-c", kBar},
     {{"HOME", "{folder}"},
      {"XDG_DATA_HOME", "{folder}"},
      {"XDG_CONFIG_HOME", "{folder}/config"},
      {"XDG_RUNTIME_DIR", "{folder}"}},
     /*has_cursor=*/false},
    // A Tilix profile names no scheme: choosing one in Tilix's preferences copies its colours
    // into the profile's keys, and the terminal reads those. Here they are copied as Tilix
    // copies them, into the default profile, on a session bus of the test's own; the scheme
    // waits in Tilix's folder of schemes.
    {"tilix",
     "tilix",
     "tilix",
     "tilix",
     "config/tilix/schemes/palload.json",
     nullptr,
     nullptr,
     {},
     {DBUS_RUN_SESSION_BINARY, "--", "sh", "-c",
      "\"$0\" -c \"$1\" \"$2\" > \"$2.dconf\" && dconf load / < \"$2.dconf\" && "
      "exec tilix -e \"$3\"",
      PYTHON3_BINARY, kTilixProfile, "{theme}", std::string("sh -c \"") + kBar + "\""},
     {{"HOME", "{folder}"},
      {"XDG_CONFIG_HOME", "{folder}/config"},
      {"XDG_RUNTIME_DIR", "{folder}"}}},
};

std::string Fill(std::string text, const std::string& theme, const std::string& folder) {
  for (const auto& [name, value] :
       {std::pair<std::string, std::string>{"{theme}", theme}, {"{folder}", folder}}) {
    for (size_t at; (at = text.find(name)) != std::string::npos;) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

// The Tilix sample's own text and cursor colours.
const Rgb8 kSampleForeground{0xe0, 0xe1, 0xe2};
const Rgb8 kSampleCursor{0xff, 0x80, 0x00};

// The colours of the sample missing from the picture: each slot must fill at least a few
// cells' worth of pixels, and the background most of the rest; with `text`, a line of blocks
// in the text colour, and with `cursor` the cursor (at least its outline) in its own.
std::string Missing(const Picture& picture, bool text = false, bool cursor = false) {
  std::map<std::string, int> counts;
  for (const Rgb8& pixel : picture.pixels) ++counts[HexOf(pixel)];
  std::string missing;
  for (int slot = 0; slot < 16; ++slot) {
    if (counts[HexOf(SampleSlot(slot))] < 500) missing += " slot " + std::to_string(slot);
  }
  if (counts[HexOf(kSampleBackground)] < static_cast<int>(picture.pixels.size() / 4)) {
    missing += " background";
  }
  if (text && counts[HexOf(kSampleForeground)] < 500) missing += " foreground";
  if (cursor && counts[HexOf(kSampleCursor)] < 20) missing += " cursor";
  return missing;
}

// Runs `command` on a private X display until the sample's colours show or a bound passes;
// `missing` says which did not. {theme} and {folder} in the command and its environment are
// filled in.
void ShownColours(const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& variables,
                  const std::string& theme, const std::string& folder, std::string* missing,
                  bool text = false, bool cursor = false) {
  VirtualDisplay display("800x600x24");
  if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start here: no terminal is run";
  XClient x(display.name());
  ASSERT_TRUE(x.connected());
  std::vector<std::string> command;
  for (const std::string& arg : arguments) command.push_back(Fill(arg, theme, folder));
  std::vector<std::pair<std::string, std::string>> environment;
  for (const auto& [name, value] : variables) {
    environment.emplace_back(name, Fill(value, theme, folder));
  }
  XProgram running(command, display.name(), environment);
  // Bounds, not timings: a terminal that shows its colours at all shows them well inside.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    *missing = Missing(x.Take(800, 600), text, cursor);
    if (missing->empty() || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

class ThemeInTerminal : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(ThemeInTerminal, ShowsTheColoursOfTheTheme) {
  const TerminalCase& terminal = GetParam();
  Ran found = RunProgram({"/bin/sh", "-c", std::string("command -v ") + terminal.program});
  ASSERT_EQ(found.code, 0) << terminal.program << " is not installed (Debian package "
                           << terminal.package << ")";
  Folder folder;
  Ran exported = RunProgram(
      {PALLOAD_BINARY, "--export", terminal.format, std::string(SAMPLES_DIR) + "/tilix.json"});
  ASSERT_EQ(exported.code, 0) << exported.err;
  std::string text = exported.out;
  if (terminal.replace != nullptr) {
    size_t at = text.find(terminal.replace);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, strlen(terminal.replace), terminal.with);
  }
  std::filesystem::path theme = folder.path() / terminal.theme;
  std::filesystem::create_directories(theme.parent_path());
  folder.Put(terminal.theme, text);
  for (const auto& [name, settings] : terminal.settings) folder.Put(name, settings);

  std::string missing;
  ShownColours(terminal.command, terminal.environment, theme.string(), folder.path().string(),
               &missing, /*text=*/true, terminal.has_cursor);
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_EQ(missing, "") << terminal.name << " does not show these colours of " << theme;
}

INSTANTIATE_TEST_SUITE_P(Terminals, ThemeInTerminal, ::testing::ValuesIn(kTerminals),
                         [](const auto& info) { return std::string(info.param.name); });

// palload itself run in a terminal as it comes, on the Tilix sample: the bar is printed only
// where palload says it set the palette, then a line of blocks in the terminal's own
// attributes, and the terminals show its background (OSC 11), text (OSC 10) and cursor
// (OSC 12) colours as well as its 16.
const std::string kApplyThenBar =
    std::string("'" PALLOAD_BINARY "' '" SAMPLES_DIR "/tilix.json' && ") + kBar;
const TerminalCase kApplyingTerminals[] = {
    {"kitty",
     "kitty",
     "kitty",
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     {},
     {"kitty", "--config", "NONE", "-o", "font_size=12", "-o", "remember_window_size=no", "sh",
      "-c", kApplyThenBar},
     {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"KITTY_CONFIG_DIRECTORY", "{folder}"}}},
    {"xfce4_terminal",
     "xfce4-terminal",
     "xfce4-terminal",
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     {},
     {"xfce4-terminal", "--disable-server", "-x", "sh", "-c", kApplyThenBar},
     {{"XDG_CONFIG_HOME", "{folder}"}, {"HOME", "{folder}"}}},
    {"xterm", "xterm", "xterm", nullptr, nullptr, nullptr, nullptr, {},
     {"xterm", "-e", "sh", "-c", kApplyThenBar}, {}},
    // Debian 12's alacritty 0.11 answers a colour query from its event loop: the proof that a
    // set shows must not set the colour back before the answer.
    {"alacritty", "alacritty", "alacritty", nullptr, nullptr, nullptr, nullptr, {},
     {"alacritty", "--config-file", "/dev/null", "-e", "sh", "-c", kApplyThenBar},
     {{"LIBGL_ALWAYS_SOFTWARE", "1"}}},
};

class PalloadInTerminal : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(PalloadInTerminal, ShowsEveryColourItSent) {
  const TerminalCase& terminal = GetParam();
  Ran found = RunProgram({"/bin/sh", "-c", std::string("command -v ") + terminal.program});
  ASSERT_EQ(found.code, 0) << terminal.program << " is not installed (Debian package "
                           << terminal.package << ")";
  Folder folder;
  std::string missing;
  ShownColours(terminal.command, terminal.environment, "", folder.path().string(), &missing,
               /*text=*/true, /*cursor=*/true);
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_EQ(missing, "") << terminal.name << " does not show these colours that palload sent";
}

INSTANTIATE_TEST_SUITE_P(Terminals, PalloadInTerminal, ::testing::ValuesIn(kApplyingTerminals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
