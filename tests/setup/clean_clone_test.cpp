// The README followed on a clean clone, as a new user follows it: ./run.sh builds and starts
// paledit (F2 saves MINE.PAL, F10 quits), and then every command the README shows for the
// programs and their installation runs, on a pseudo-terminal, as it is written there, with a
// home folder of the test's own. The clone is of what is committed in the source folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "picture/test_pictures.h"
#include "pty/pty_terminal.h"
#include "pty/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCommandMs = 10000;
// Building the programs from nothing, on a loaded machine.
constexpr int kBuildMs = 600000;
const char* const kF2 = "\x1bOQ";
const char* const kF10 = "\x1b[21~";

// The README's command lines: its indented lines that run a program of the build, or install
// it, without their comments.
std::vector<std::string> ReadmeCommands(const fs::path& readme) {
  std::ifstream in(readme);
  std::vector<std::string> commands;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("    ", 0) != 0) continue;
    std::string command = line.substr(4, line.find("  #") - 4);
    command.erase(command.find_last_not_of(' ') + 1);
    // palload --all would set the palette of every terminal of the machine's user, the
    // tests' and everyone else's: never run here.
    if (command.find("--all") != std::string::npos) continue;
    if (command.rfind("build/", 0) == 0 || command.rfind("cmake --install", 0) == 0 ||
        command.rfind("dosbox ", 0) == 0) {
      commands.push_back(command);
    }
  }
  return commands;
}

// A kitty theme as kitty.conf writes one: colour n is (n, 2n, 3n) × 5.
std::string KittyTheme() {
  std::ostringstream theme;
  for (int n = 0; n < 16; ++n) {
    char line[32];
    snprintf(line, sizeof line, "color%d #%02x%02x%02x\n", n, 5 * n, 10 * n, 15 * n);
    theme << line;
  }
  return theme.str();
}

class CleanClone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(SOURCE_DIR) / ".git")) {
      GTEST_SKIP() << SOURCE_DIR << " is not a git checkout: there is nothing to clone";
    }
    ASSERT_FALSE(folder_.path().empty());
    clone_ = folder_.path() / "clone";
    home_ = folder_.path() / "home";
    fs::create_directories(home_ / ".config/kitty");
    std::string command =
        "git clone -q '" + std::string(SOURCE_DIR) + "' '" + clone_.string() + "'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
  }

  ptytest::StartOptions Options() const {
    ptytest::StartOptions options;
    options.cwd = clone_.string();
    options.env["HOME"] = home_.string();
    // The machine is shared: two compilers at a time.
    options.env["CMAKE_BUILD_PARALLEL_LEVEL"] = "2";
    return options;
  }

  // Runs `command` with the shell in the clone, on a pseudo-terminal; its status, or -1.
  int Run(ptytest::PtyTerminal& terminal, const std::string& command, int timeout_ms) {
    if (!terminal.Start("/bin/sh", {"-c", command}, Options())) return -1;
    std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(timeout_ms);
    return status && !status->signaled ? status->code : -1;
  }

  // paledit started by `command`, shown, then `keys` and F10.
  ::testing::AssertionResult RunEditor(const std::string& command, const std::string& keys,
                                       const fs::path& awaited = fs::path()) {
    ptytest::PtyTerminal terminal;
    if (!terminal.Start("/bin/sh", {"-c", command}, Options())) {
      return ::testing::AssertionFailure() << terminal.error();
    }
    if (!terminal.WaitForText("Color (0) Black", kBuildMs)) {
      return ::testing::AssertionFailure() << "no main screen:\n" << terminal.ScreenText();
    }
    terminal.Send(keys);
    if (!awaited.empty() && !terminal.WaitFor([&] { return fs::exists(awaited); }, kCommandMs)) {
      return ::testing::AssertionFailure() << awaited << " not written:\n"
                                           << terminal.ScreenText();
    }
    terminal.Send(kF10);
    std::optional<ptytest::ExitStatus> status = terminal.WaitForExit(kCommandMs);
    if (!status || status->signaled || status->code != 0) {
      return ::testing::AssertionFailure() << "F10 did not end it with 0:\n"
                                           << terminal.ScreenText();
    }
    return ::testing::AssertionSuccess();
  }

  ptytest::TempFolder folder_;
  fs::path clone_, home_;
};

TEST_F(CleanClone, RunShThenEveryCommandOfTheReadme) {
  // ./run.sh alone: it builds and starts paledit, where F2 saves the palette the README uses.
  ASSERT_TRUE(RunEditor("./run.sh", std::string(kF2) + "mine\r", clone_ / "MINE.PAL"));
  // The build needs none of the test tools: it did not even look for them.
  std::ifstream cache(clone_ / "build/CMakeCache.txt");
  std::string cached((std::istreambuf_iterator<char>(cache)), std::istreambuf_iterator<char>());
  for (const char* tool : {"GTest_DIR", "VTERM_LIBRARY", "PALEDIT_DOSBOX", "PALEDIT_FPC"}) {
    EXPECT_EQ(cached.find(tool), std::string::npos) << tool;
  }

  // The themes the README brings in.
  ptytest::Put(home_ / ".config/kitty/theme.conf", KittyTheme());
  ptytest::Put(clone_ / "theme.conf", KittyTheme());
  // And the pictures: a wallpaper, a photo.
  const std::string wallpaper = picture_test::JpegBytes(picture_test::Photo(900, 600, 1));
  fs::create_directories(home_ / "Pictures");
  picture_test::WriteFile((home_ / "Pictures/wallpaper.jpg").string(), wallpaper);
  picture_test::WriteFile((clone_ / "wallpaper.jpg").string(), wallpaper);
  picture_test::WriteFile((clone_ / "photo.png").string(),
                          picture_test::PngBytes(picture_test::Photo(300, 200, 2)));

  std::vector<std::string> commands = ReadmeCommands(clone_ / "README.md");
  ASSERT_GE(commands.size(), 8u);
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    if (command.rfind("dosbox ", 0) == 0) {
      // DOSBox is the user's, and the DOS tests run the programs in it: the file is there.
      EXPECT_TRUE(fs::exists(clone_ / command.substr(7)));
    } else if (command.rfind("build/paledit ", 0) == 0 &&
               command.find(" --") == std::string::npos) {
      EXPECT_TRUE(RunEditor(command, ""));
    } else {
      ptytest::PtyTerminal terminal;
      EXPECT_EQ(Run(terminal, command, kCommandMs), 0) << terminal.ScreenText();
    }
  }

  // What the README promises of them.
  EXPECT_GT(fs::file_size(home_ / ".Xresources"), 0u);
  EXPECT_GT(fs::file_size(clone_ / "mine.sh"), 0u);
  EXPECT_EQ(fs::file_size(clone_ / "WALL.PAL"), 48u);
  EXPECT_GT(fs::file_size(clone_ / "photo.conf"), 0u);
  for (const char* installed : {"bin/paledit", "bin/colorbar", "bin/palload",
                                "share/man/man1/paledit.1", "share/man/man1/colorbar.1",
                                "share/man/man1/palload.1"}) {
    EXPECT_TRUE(fs::exists(home_ / ".local" / installed)) << installed;
  }
  // man finds the pages beside the programs of the PATH.
  ptytest::PtyTerminal man;
  EXPECT_EQ(Run(man, "PATH=\"$HOME/.local/bin:$PATH\" man -w palload > man.txt", kCommandMs), 0)
      << man.ScreenText();
  std::ifstream found(clone_ / "man.txt");
  std::string page;
  std::getline(found, page);
  EXPECT_EQ(page, (home_ / ".local/share/man/man1/palload.1").string());
}

}  // namespace
