// palload --install on the files of a home of the test's own, where no terminal is needed to
// tell: a linked configuration changed through its link, and the configurations that must be
// refused with every file left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "palload/palload_support.h"
#include "picture/test_pictures.h"

namespace {

namespace fs = std::filesystem;
using palload_test::Folder;
using palload_test::Ran;
using palload_test::RunProgram;

const std::string kSample = std::string(SAMPLES_DIR) + "/tilix.json";

// Every file of the home with its bytes, and every link with where it leads.
std::map<std::string, std::string> Snapshot(const fs::path& home) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home)) {
    std::string name = fs::relative(entry.path(), home).string();
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[name] = RunProgram({"/bin/cat", entry.path().string()}).out;
    } else {
      files[name] = "(folder)";
    }
  }
  return files;
}

// palload with nothing of the test's own environment but a home.
Ran Palload(const Folder& home, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {
      "/usr/bin/env",       "-i",          "HOME=" + home.path().string(), "SHELL=/bin/bash",
      "PATH=/usr/bin:/bin", PALLOAD_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  palload_test::RunOptions options;
  options.own_session = true;
  return RunProgram(argv, options);
}

TEST(InstallFiles, ALinkedConfigurationIsChangedThroughItsLinkAndGivenBack) {
  Folder home;
  const std::string before = "# kept in a dotfiles repository\nfont_size 11";
  fs::create_directories(home.path() / "dotfiles");
  home.Put("dotfiles/kitty.conf", before);
  fs::create_directories(home.path() / ".config/kitty");
  fs::create_symlink(home.path() / "dotfiles/kitty.conf", home.path() / ".config/kitty/kitty.conf");

  Ran installed = Palload(home, {"--install", "kitty", kSample});
  ASSERT_EQ(installed.code, 0) << installed.err;
  EXPECT_TRUE(fs::is_symlink(home.path() / ".config/kitty/kitty.conf")) << "the link was replaced";
  EXPECT_EQ(RunProgram({"/bin/cat", (home.path() / "dotfiles/kitty.conf").string()}).out,
            before + "\ninclude palload.conf\n");

  Ran removed = Palload(home, {"--uninstall", "kitty"});
  ASSERT_EQ(removed.code, 0) << removed.err;
  EXPECT_TRUE(fs::is_symlink(home.path() / ".config/kitty/kitty.conf"));
  EXPECT_EQ(RunProgram({"/bin/cat", (home.path() / "dotfiles/kitty.conf").string()}).out, before);
  EXPECT_FALSE(fs::exists(home.path() / ".config/kitty/palload.conf"));
}

// A picture stands for the FILE: the theme installed is the one --from-picture makes of it.
TEST(InstallFiles, APictureIsInstalledAsTheThemeMadeOfIt) {
  Folder home;
  std::string picture =
      home.Put("photo.png", picture_test::PngBytes(picture_test::Photo(64, 48, 5)));
  Ran made = RunProgram({PALLOAD_BINARY, "--from-picture", picture, "--export", "kitty"});
  ASSERT_EQ(made.code, 0) << made.err;
  Ran installed = Palload(home, {"--install", "kitty", "--from-picture", picture});
  ASSERT_EQ(installed.code, 0) << installed.err;
  std::string conf = RunProgram({"/bin/cat", (home.path() / ".config/kitty/palload.conf").string()}).out;
  for (int slot = 0; slot < 16; ++slot) {
    std::string name = "color" + std::to_string(slot) + " ";
    size_t at = made.out.find(name);
    ASSERT_NE(at, std::string::npos);
    std::string line = made.out.substr(at, made.out.find('\n', at) - at);
    EXPECT_NE(conf.find(line), std::string::npos) << line;
  }
}

struct RefusedCase {
  const char* name;
  const char* terminal;
  const char* config;
  const char* bytes;
  bool read_only;
  const char* said;  // in the message
};

const RefusedCase kRefused[] = {
    {"read_only", "kitty", ".config/kitty/kitty.conf", "font_size 11\n", true, "is read-only"},
    // Debian's alacritty 0.11 reads YAML, and a second import list would replace the first.
    {"import_list_there", "alacritty", ".config/alacritty/alacritty.yml",
     "import:\n  - ~/.config/alacritty/theme.yml\n", false, "has an import list of its own"},
    {"shell_file_open_quote", "st", ".bashrc", "alias ll='ls -l\n", false, "does not parse"},
    {"resources_continued", "xterm", ".Xresources", "XTerm*title: a \\\n", false,
     "continued by a backslash"},
};

class InstallRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(InstallRefuses, SaysWhyAndLeavesEveryFileAsItWas) {
  const RefusedCase& refused = GetParam();
  Folder home;
  fs::create_directories((home.path() / refused.config).parent_path());
  std::string path = home.Put(refused.config, refused.bytes);
  if (refused.read_only) {
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  }
  std::map<std::string, std::string> before = Snapshot(home.path());

  Ran installed = Palload(home, {"--install", refused.terminal, kSample});
  EXPECT_EQ(installed.code, 1);
  EXPECT_NE(installed.err.find(refused.said), std::string::npos) << installed.err;
  EXPECT_NE(installed.err.find("nothing was changed"), std::string::npos) << installed.err;
  EXPECT_EQ(installed.out, "");
  EXPECT_EQ(Snapshot(home.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Configurations, InstallRefuses, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstallFiles, ATerminalThatCannotBeToldIsNamedForAndNothingIsWritten) {
  Folder home;
  Ran installed = Palload(home, {"--install", kSample});
  EXPECT_EQ(installed.code, 1);
  EXPECT_NE(installed.err.find("cannot tell which terminal"), std::string::npos) << installed.err;
  for (const char* name : {"kitty", "alacritty", "xterm", "st", "console"}) {
    EXPECT_NE(installed.err.find(name), std::string::npos) << name << " is not listed";
  }
  EXPECT_TRUE(Snapshot(home.path()).empty());
  Ran misnamed = Palload(home, {"--install", "konsol", kSample});
  EXPECT_EQ(misnamed.code, 1);
  EXPECT_NE(misnamed.err.find("no terminal called \"konsol\""), std::string::npos) << misnamed.err;
  EXPECT_NE(misnamed.err.find("konsole"), std::string::npos) << misnamed.err;
  EXPECT_TRUE(Snapshot(home.path()).empty());
  // Nothing installed: nothing to take back, and nothing made for it.
  Ran removed = Palload(home, {"--uninstall", "kitty"});
  EXPECT_EQ(removed.code, 0) << removed.err;
  EXPECT_TRUE(Snapshot(home.path()).empty());
}

}  // namespace

namespace {

// The terminal palload runs in, told by what the terminal puts in the environment of its
// programs, when none is named.
TEST(InstallFiles, TheTerminalIsToldByWhatItPutsInTheEnvironment) {
  const std::pair<const char*, const char*> cases[] = {
      {"KITTY_WINDOW_ID=1", "kitty"},
      {"ALACRITTY_WINDOW_ID=1", "alacritty"},
      {"TERM=st-256color", "st"},
      {"TERM=rxvt-unicode-256color", "urxvt"},
      {"XTERM_VERSION=XTerm(379)", "xterm"},
      {"TERM=foot", "foot"},
      {"TMUX=/tmp/tmux-0/default,1,0", "tmux"},
      {"STY=1.pts-0.host", "screen"},
      {"TERM_PROGRAM=WezTerm", "wezterm"},
  };
  for (const auto& [variable, terminal] : cases) {
    SCOPED_TRACE(variable);
    Folder home;
    std::vector<std::string> argv = {"/usr/bin/env",
                                     "-i",
                                     "HOME=" + home.path().string(),
                                     "SHELL=/bin/bash",
                                     "PATH=/usr/bin:/bin",
                                     variable,
                                     PALLOAD_BINARY,
                                     "--install",
                                     kSample};
    palload_test::RunOptions options;
    options.own_session = true;
    Ran installed = RunProgram(argv, options);
    EXPECT_EQ(installed.code, 0) << installed.err;
    EXPECT_NE(installed.out.find("palload --uninstall " + std::string(terminal)), std::string::npos)
        << installed.out;
  }
}

}  // namespace

namespace {

// foot runs on Wayland alone, so Debian's foot checks its configuration instead: the file
// palload includes holds only the sections this foot reads, and foot does read it.
TEST(InstallFiles, FootReadsTheIncludedFileWithoutAComplaint) {
  Folder home;
  const std::string before = "# mine\nfont=monospace:size=11\n\n[scrollback]\nlines=1000\n";
  fs::create_directories(home.path() / ".config/foot");
  home.Put(".config/foot/foot.ini", before);
  Ran installed = Palload(home, {"--install", "foot", kSample});
  ASSERT_EQ(installed.code, 0) << installed.err;

  std::vector<std::string> check = {"/usr/bin/env",
                                    "XDG_CONFIG_HOME=" + home.path().string() + "/.config",
                                    FOOT_BINARY, "--check-config"};
  Ran checked = RunProgram(check);
  EXPECT_EQ(checked.code, 0) << checked.err;
  EXPECT_EQ(checked.err.find(" err: "), std::string::npos) << checked.err;
  EXPECT_EQ(checked.err.find("warn"), std::string::npos) << checked.err;
  // A fault put into palload's file is one foot finds: the file is read.
  std::string own =
      RunProgram({"/bin/cat", (home.path() / ".config/foot/palload.ini").string()}).out;
  home.Put(".config/foot/palload.ini", own + "[colors]\nnot-a-key=1\n");
  EXPECT_NE(RunProgram(check).code, 0) << "foot does not read " << own;
  home.Put(".config/foot/palload.ini", own);

  ASSERT_EQ(Palload(home, {"--uninstall", "foot"}).code, 0);
  EXPECT_EQ(RunProgram({"/bin/cat", (home.path() / ".config/foot/foot.ini").string()}).out, before);
  EXPECT_FALSE(fs::exists(home.path() / ".config/foot/palload.ini"));
}

}  // namespace
