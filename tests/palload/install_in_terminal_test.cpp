// palload --install judged by the terminals themselves: on a private X display and in a home
// of the test's own, a new window of the real terminal shows the installed palette, then the
// palette installed again after a change, and --uninstall gives the configuration back byte
// for byte. Then paledit's Alt-I, pressed in the real terminal, does the same.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "palload/palload_support.h"
#include "real_terminals/x_client.h"
#include "x11/virtual_display.h"
#include "x11/x_program.h"

namespace {

namespace fs = std::filesystem;
using palload_test::Folder;
using palload_test::Ran;
using palload_test::RunProgram;

// The Tilix sample's colours: slot i (17i, 255 - 17i, 8i), background 101112.
Rgb8 SampleSlot(int slot) { return Rgb8{17 * slot, 255 - 17 * slot, 8 * slot}; }
const Rgb8 kSampleBackground{0x10, 0x11, 0x12};
// The test palette file's, which has no background of its own.
Rgb8 FileSlot(int slot) {
  palload_test::Rgb8 color = palload_test::SlotColor(slot);
  return Rgb8{color.r, color.g, color.b};
}

// Sixteen lines, each twenty cells of one slot's background colour.
const char kBar[] =
    "for n in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do "
    "printf '\\033[48;5;%sm%20s\\033[0m\\n' $n ''; done; sleep 60";

struct InstallCase {
  const char* name;  // palload's name of the terminal, and the program's
  const char* program;
  const char* config;  // the user's configuration, in the home; empty: dconf's
  const char* before;  // what it holds before palload
  std::vector<std::string> command;
  std::vector<std::pair<std::string, std::string>> environment;
  // Run before each new window, as a new login would run them, {home} the test's home.
  std::vector<std::vector<std::string>> login = {};
  // Where the colours are set in the configuration itself: what it must hold once, however
  // often palload installs. Elsewhere the configuration stays as the first install left it.
  const char* once = nullptr;
  // Run at the end: a server the terminal started that outlives its window.
  std::vector<std::string> cleanup = {};
};

const InstallCase kTerminals[] = {
    {"xterm",
     "xterm",
     ".Xresources",
     "! mine\nXTerm*saveLines: 500\n",
     {"xterm", "-e", "sh", "-c", kBar},
     {},
     // The X server's resources as a new login loads them: from ~/.Xresources alone, so that
     // the window shows what palload's #include line brings in.
     {{XRDB_BINARY, "-remove"}, {XRDB_BINARY, "-merge", "{home}/.Xresources"}}},
    {"urxvt",
     "urxvt",
     ".Xresources",
     "! mine\nURxvt*saveLines: 500\n",
     {"urxvt", "-e", "sh", "-c", kBar},
     {},
     {{XRDB_BINARY, "-remove"}, {XRDB_BINARY, "-merge", "{home}/.Xresources"}}},
    {"kitty",
     "kitty",
     ".config/kitty/kitty.conf",
     "# mine\nfont_size 12\n",
     {"kitty", "-o", "remember_window_size=no", "sh", "-c", kBar},
     {{"LIBGL_ALWAYS_SOFTWARE", "1"}}},
    // Debian 12's alacritty 0.11, which reads YAML.
    {"alacritty",
     "alacritty",
     ".config/alacritty/alacritty.yml",
     "# mine\nwindow:\n  dimensions:\n    columns: 80\n    lines: 24\n",
     {"alacritty", "-e", "sh", "-c", kBar},
     {{"LIBGL_ALWAYS_SOFTWARE", "1"}}},
    // st has no colours in a file: the shell's start-up file sets them in each new shell of st.
    // st sets HOME from the password file for its shell: the test's home is given again.
    {"st",
     "st",
     ".bashrc",
     "# mine\nHISTSIZE=100\n",
     {"st", "-e", "env", "HOME={home}", "bash", "-i", "-c", kBar},
     {}},
    // tmux's panes, in alacritty: its server is ended before each new window, as a new login
    // starts a new one, so that each reads the configuration afresh.
    {"tmux",
     "tmux",
     ".tmux.conf",
     "# mine\nset -as terminal-overrides ',*:Tc'\n",
     {"alacritty", "-e", "tmux", "-L", "palload", "-f", "{home}/.tmux.conf", "new-session", "sh",
      "-c", kBar},
     {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"TMUX_TMPDIR", "{home}/run"}},
     {{"/bin/sh", "-c", "TMUX_TMPDIR={home}/run tmux -L palload kill-server; true"}},
     nullptr,
     {"/bin/sh", "-c", "TMUX_TMPDIR={home}/run tmux -L palload kill-server; true"}},
    // xfce4-terminal's colours are keys of its terminalrc.
    {"xfce4_terminal",
     "xfce4-terminal",
     ".config/xfce4/terminal/terminalrc",
     "# mine\n[Configuration]\nFontName=Monospace 12\nColorPalette=#000000;#ffffff\n",
     {"xfce4-terminal", "--disable-server", "-x", "sh", "-c", kBar},
     {},
     {},
     "ColorPalette="},
    // Konsole's default profile names palload's colour scheme.
    {"konsole",
     "konsole",
     ".config/konsolerc",
     "[General]\nConfigVersion=1\n",
     {"konsole", "-e", "sh", "-c", kBar},
     {},
     {}},
    // The VTE terminals keep their profiles in dconf, here on a session bus of each run's own:
    // dconf's file in the home outlives it.
    {"gnome_terminal",
     "gnome-terminal",
     "",
     "[org/gnome/terminal/legacy]\ndefault-show-menubar=false\n",
     {DBUS_RUN_SESSION_BINARY, "--", "gnome-terminal", "--wait", "--", "sh", "-c", kBar},
     {},
     {},
     "visible-name='palload'"},
    // Tilix's warning of a shell without VTE's start-up script, dismissed.
    {"tilix",
     "tilix",
     "",
     "[com/gexperts/Tilix]\nwarn-vte-config-issue=false\n",
     {DBUS_RUN_SESSION_BINARY, "--", "tilix", "-e", std::string("sh -c \"") + kBar + "\""},
     {},
     {},
     "visible-name='palload'"},
};

std::string Fill(std::string text, const std::string& home) {
  for (size_t at; (at = text.find("{home}")) != std::string::npos;) text.replace(at, 6, home);
  return text;
}

// The slots of `expected` that the picture lacks (each at least a few cells' worth of
// pixels), and the background where one is given.
std::string Missing(const Picture& picture, Rgb8 (*expected)(int), const Rgb8* background) {
  std::map<std::string, int> counts;
  for (const Rgb8& pixel : picture.pixels) ++counts[HexOf(pixel)];
  std::string missing;
  for (int slot = 0; slot < 16; ++slot) {
    if (counts[HexOf(expected(slot))] < 500) missing += " slot " + std::to_string(slot);
  }
  if (background != nullptr &&
      counts[HexOf(*background)] < static_cast<int>(picture.pixels.size() / 4)) {
    missing += " background";
  }
  return missing;
}

// palload and dconf each run with a session bus of their own: dconf's file in the home
// outlives it.
const std::vector<std::string> kOwnBus = {DBUS_RUN_SESSION_BINARY, "--"};

class InstallInTerminal : public ::testing::TestWithParam<InstallCase> {
 protected:
  // palload run as the user of the test's home would run it.
  Ran Palload(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = kOwnBus;
    argv.push_back(PALLOAD_BINARY);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv, options_);
  }

  // The user's configuration as it is now: its file's bytes, or what dconf holds.
  std::string Configuration() {
    const InstallCase& terminal = GetParam();
    std::vector<std::string> argv = {"/bin/cat", (home_.path() / terminal.config).string()};
    if (*terminal.config == '\0') argv = {DBUS_RUN_SESSION_BINARY, "--", "dconf", "dump", "/"};
    Ran read = RunProgram(argv, options_);
    return read.code == 0 ? read.out : "(not read: " + read.err + ")";
  }

  // The configuration after another install: as the first left it, or, where it holds the
  // colours, with what they are set by there once (one profile, one key).
  void ExpectInstalledOnce(const std::string& first) {
    const InstallCase& terminal = GetParam();
    std::string now = Configuration();
    if (terminal.once == nullptr) {
      EXPECT_EQ(now, first) << "another install changed the configuration again";
      return;
    }
    size_t count = 0;
    for (size_t at = 0; (at = now.find(terminal.once, at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, 1u) << now;
  }

  // What a new window of the terminal shows, waited for until it shows `expected` or a bound
  // passes: the missing colours, or empty.
  std::string NewWindowMisses(Rgb8 (*expected)(int), const Rgb8* background) {
    const InstallCase& terminal = GetParam();
    std::vector<std::pair<std::string, std::string>> environment;
    for (const auto& [name, value] : options_.env) environment.emplace_back(name, value);
    for (const auto& [name, value] : terminal.environment) {
      environment.emplace_back(name, Fill(value, home_.path().string()));
    }
    for (const std::vector<std::string>& step : terminal.login) {
      std::vector<std::string> argv;
      for (const std::string& arg : step) argv.push_back(Fill(arg, home_.path()));
      Ran ran = RunProgram(argv, options_);
      EXPECT_EQ(ran.code, 0) << argv[0] << " " << argv[1] << ": " << ran.err;
    }
    std::vector<std::string> command;
    for (const std::string& arg : terminal.command) command.push_back(Fill(arg, home_.path()));
    XProgram running(command, display_->name(), environment);
    std::string missing;
    // Bounds, not timings: a terminal that shows its colours at all shows them well inside.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      missing = Missing(x_->Take(800, 600), expected, background);
      if (missing.empty() || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return missing;
  }

  void TearDown() override {
    const InstallCase& terminal = GetParam();
    if (terminal.cleanup.empty()) return;
    std::vector<std::string> argv;
    for (const std::string& arg : terminal.cleanup) argv.push_back(Fill(arg, home_.path()));
    RunProgram(argv, options_);
  }

  void SetUp() override {
    const InstallCase& terminal = GetParam();
    Ran found = RunProgram({"/bin/sh", "-c", std::string("command -v ") + terminal.program});
    ASSERT_EQ(found.code, 0) << terminal.program << " is not installed";
    display_ = std::make_unique<VirtualDisplay>("800x600x24");
    if (display_->name().empty()) GTEST_SKIP() << "Xvfb cannot start here: no terminal is run";
    x_ = std::make_unique<XClient>(display_->name());
    ASSERT_TRUE(x_->connected());
    std::string home = home_.path().string();
    options_.env = {{"HOME", home},
                    {"XDG_CONFIG_HOME", home + "/.config"},
                    {"XDG_STATE_HOME", home + "/.local/state"},
                    {"DISPLAY", display_->name()},
                    {"SHELL", "/bin/bash"},
                    {"XDG_RUNTIME_DIR", home + "/run"}};
    fs::create_directories(home + "/run");
    fs::permissions(home + "/run", fs::perms::owner_all);
  }

  Folder home_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<XClient> x_;
  palload_test::RunOptions options_;
};

TEST_P(InstallInTerminal, NewWindowsShowEachInstallAndUninstallRestores) {
  const InstallCase& terminal = GetParam();
  if (*terminal.config != '\0') {
    fs::create_directories((home_.path() / terminal.config).parent_path());
    home_.Put(terminal.config, terminal.before);
  } else {
    palload_test::RunOptions load = options_;
    load.input = terminal.before;
    ASSERT_EQ(RunProgram({DBUS_RUN_SESSION_BINARY, "--", "dconf", "load", "/"}, load).code, 0);
  }
  const std::string sample = std::string(SAMPLES_DIR) + "/tilix.json";
  const std::string palette = home_.Put("MINE.PAL", palload_test::TestPaletteFile());

  Ran installed = Palload({"--install", terminal.program, sample});
  ASSERT_EQ(installed.code, 0) << installed.out << installed.err;
  EXPECT_NE(installed.out.find("palload --uninstall " + std::string(terminal.program)),
            std::string::npos)
      << installed.out;
  const std::string once = Configuration();
  ASSERT_NE(once, terminal.before) << "nothing changed";
  // Every line of the user's stays, but one of the colours that palload sets.
  std::string before = terminal.before;
  for (size_t start = 0, end; (end = before.find('\n', start)) != std::string::npos;
       start = end + 1) {
    std::string line = before.substr(start, end - start + 1);
    if (terminal.once != nullptr && line.rfind(terminal.once, 0) == 0) continue;
    EXPECT_NE(once.find(line), std::string::npos) << "lost: " << line << "of:\n" << once;
  }

  if (std::string(terminal.config) == ".Xresources") {
    // The terminal's own class alone: no loose *color0 or *background for every X program.
    const std::string prefix = terminal.program == std::string("xterm") ? "XTerm*" : "URxvt*";
    Ran loaded = RunProgram({XRDB_BINARY, "-query"}, options_);
    std::string loose;
    for (size_t start = 0, end; (end = loaded.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
      std::string line = loaded.out.substr(start, end - start);
      if (line.rfind(prefix, 0) != 0) loose += line + "\n";
    }
    EXPECT_NE(loaded.out, "");
    EXPECT_EQ(loose, "") << "resources beyond " << prefix;
  }

  Ran again = Palload({"--install", terminal.program, sample});
  ASSERT_EQ(again.code, 0) << again.err;
  ExpectInstalledOnce(once);
  EXPECT_EQ(NewWindowMisses(SampleSlot, &kSampleBackground), "")
      << terminal.name << " does not show the installed palette; its configuration:\n"
      << once;

  Ran changed = Palload({"--install", terminal.program, palette});
  ASSERT_EQ(changed.code, 0) << changed.err;
  ExpectInstalledOnce(once);
  EXPECT_EQ(NewWindowMisses(FileSlot, nullptr), "")
      << terminal.name << " does not show the palette installed in place of the first";

  Ran removed = Palload({"--uninstall", terminal.program});
  ASSERT_EQ(removed.code, 0) << removed.out << removed.err;
  EXPECT_EQ(Configuration(), terminal.before);
  // The X server's resources too, where palload merged its own.
  Ran resources = RunProgram({XRDB_BINARY, "-query"}, options_);
  EXPECT_EQ(resources.out.find("color"), std::string::npos) << resources.out;
  // Nothing of palload's is left in the home: only the test's own files.
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home_.path())) {
    // The caches and buses of the terminals and of dconf are theirs, and dconf's database.
    std::string name = fs::relative(entry.path(), home_.path()).string();
    bool theirs = false;
    for (const char* folder : {".cache", "run/", ".config/dconf", ".config/xdg-terminals.list"}) {
      theirs = theirs || name.rfind(folder, 0) == 0;
    }
    if (!theirs && !entry.is_directory()) left.push_back(name);
  }
  std::sort(left.begin(), left.end());
  std::vector<std::string> own = {"MINE.PAL"};
  if (*terminal.config != '\0') own.push_back(terminal.config);
  std::sort(own.begin(), own.end());
  EXPECT_EQ(left, own);
}

INSTANTIATE_TEST_SUITE_P(Terminals, InstallInTerminal, ::testing::ValuesIn(kTerminals),
                         [](const auto& info) { return std::string(info.param.name); });

// paledit's F7 palette, the BIOS's, with colour 0 (slot 0) typed as 8 16 24, which are
// 20h, 41h, 61h in eight bits.
Rgb8 EditedSlot(int slot) {
  if (slot == 0) return Rgb8{0x20, 0x41, 0x61};
  const int low = slot & 8 ? 0x55 : 0, high = slot & 8 ? 0xFF : 0xAA;
  if (slot == 3) return Rgb8{0xAA, 0x55, 0};  // brown
  return Rgb8{slot & 1 ? high : low, slot & 2 ? high : low, slot & 4 ? high : low};
}

// How many pixels of the picture are `color`.
int PixelsOf(const Picture& picture, const Rgb8& color) {
  return static_cast<int>(std::count(picture.pixels.begin(), picture.pixels.end(), color));
}

class InstallKeyInTerminal : public InstallInTerminal {};

// paledit in the real terminal: F7, colour 0 typed, Alt-I; once paledit's window is gone, a
// new window of the terminal shows that palette.
TEST_P(InstallKeyInTerminal, AltIInPaleditGivesNewWindowsTheEditedPalette) {
  const InstallCase& terminal = GetParam();
  fs::create_directories((home_.path() / terminal.config).parent_path());
  home_.Put(terminal.config, terminal.before);
  std::vector<std::pair<std::string, std::string>> environment;
  for (const auto& [name, value] : options_.env) environment.emplace_back(name, value);
  for (const auto& [name, value] : terminal.environment) environment.emplace_back(name, value);
  std::vector<std::string> command = {"xterm", "-geometry", "80x25+0+0", "-e", PALEDIT_BINARY};
  if (std::string(terminal.program) == "kitty") {
    command = {"kitty",
               "-o",
               "font_size=10",
               "-o",
               "initial_window_width=80c",
               "-o",
               "initial_window_height=25c",
               "-o",
               "remember_window_size=no",
               PALEDIT_BINARY};
  }
  const fs::path written = home_.path() / (std::string(terminal.program) == "kitty"
                                               ? ".config/kitty/palload.conf"
                                               : ".config/palload/xterm.Xresources");
  {
    XProgram paledit(command, display_->name(), environment);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string error;
    auto until = [&](const std::function<bool()>& done, const char* key) {
      for (;;) {
        if (key != nullptr && x_->FocusTopWindow()) x_->Press(key, &error);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
      }
    };
    // F7 until the colour bar shows the BIOS's blue: paledit is up and reading keys.
    ASSERT_TRUE(until(
        [&] {
          return PixelsOf(x_->Take(800, 600), Rgb8{0, 0, 0xAA}) > 300;
        },
        "F7"))
        << "paledit did not show F7's palette in " << terminal.name << ": " << error;
    for (const char* key : {"alt+v", "8", "space", "1", "6", "space", "2", "4", "Return"}) {
      ASSERT_TRUE(x_->Press(key, &error)) << error;
    }
    ASSERT_TRUE(until([&] { return PixelsOf(x_->Take(800, 600), EditedSlot(0)) > 300; }, nullptr))
        << "the typed colour is not shown";
    ASSERT_TRUE(x_->Press("alt+i", &error)) << error;
    ASSERT_TRUE(until([&] { return fs::exists(written); }, nullptr)) << written;
    // The window that says what was done, over the palette left as it was.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  std::ifstream read(home_.path() / terminal.config);
  const std::string configuration{std::istreambuf_iterator<char>(read),
                                  std::istreambuf_iterator<char>()};
  EXPECT_NE(configuration.find(terminal.before), std::string::npos) << configuration;
  EXPECT_EQ(NewWindowMisses(EditedSlot, nullptr), "")
      << terminal.name << " does not show the palette paledit installed; its configuration:\n"
      << configuration;
}

// The terminals the table has first, xterm and kitty: X resources merged, and an include.
INSTANTIATE_TEST_SUITE_P(Terminals, InstallKeyInTerminal,
                         ::testing::Values(kTerminals[0], kTerminals[2]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
