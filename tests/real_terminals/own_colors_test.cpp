// paledit on a kitty theme in a real xterm and kitty on a private X display: the theme's
// background is in the terminal from the start, and edited with Alt-O and the sliders it
// changes live (OSC 11), judged by the pixels of the window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "real_terminals/x_client.h"
#include "x11/virtual_display.h"
#include "x11/x_program.h"

namespace {

namespace fs = std::filesystem;

// kitty.conf's background, and the same with its red at 24 of 63, 20 steps up from 4.
const Rgb8 kThemeBackground{0x10, 0x11, 0x12};
const Rgb8 kEditedBackground{0x61, 0x11, 0x12};

struct OwnColorsCase {
  const char* name;
  const char* program;
  std::vector<std::string> command;  // paledit and the theme follow
  std::vector<std::pair<std::string, std::string>> environment;
};

int Count(const Picture& picture, Rgb8 color) {
  int count = 0;
  for (const Rgb8& pixel : picture.pixels) count += pixel == color;
  return count;
}

class OwnColorsInTerminal : public ::testing::TestWithParam<OwnColorsCase> {};

TEST_P(OwnColorsInTerminal, TheBackgroundEditedShowsLive) {
  const OwnColorsCase& terminal = GetParam();
  std::string which = std::string("command -v ") + terminal.program + " >/dev/null";
  ASSERT_EQ(system(which.c_str()), 0) << terminal.program << " is not installed";
  VirtualDisplay display("800x600x24");
  if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start here: no terminal is run";
  XClient x(display.name());
  ASSERT_TRUE(x.connected());
  std::string pattern = (fs::temp_directory_path() / "own-colors-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  fs::copy_file(fs::path(SAMPLES_DIR) / "kitty.conf", folder / "theme.conf");
  std::vector<std::string> command = terminal.command;
  command.push_back(PALEDIT_BINARY);
  command.push_back((folder / "theme.conf").string());
  std::vector<std::pair<std::string, std::string>> environment = terminal.environment;
  for (auto& [name, value] : environment) {
    if (value == "{folder}") value = folder.string();
  }
  XProgram running(command, display.name(), environment);

  // Bounds, not timings: a terminal that shows the colour at all shows it well inside.
  auto shows = [&](Rgb8 color, int at_least, int at_most) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      Picture picture = x.Take(800, 600);
      int count = Count(picture, color);
      if (count >= at_least && Count(picture, kThemeBackground) <= at_most) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  };
  // The swatch at least, from the start.
  EXPECT_TRUE(shows(kThemeBackground, 300, 1 << 30)) << "the theme's background at start";
  ASSERT_TRUE(x.FocusTopWindow());
  std::string error;
  ASSERT_TRUE(x.Press("alt+o", &error)) << error;
  // The sample box, 60 × 4 cells, in the background now.
  EXPECT_TRUE(shows(kThemeBackground, 5000, 1 << 30)) << "the background selected";
  for (int step = 0; step < 20; ++step) ASSERT_TRUE(x.Press("Left", &error)) << error;
  EXPECT_TRUE(shows(kEditedBackground, 5000, 0)) << "the edited background, and the old nowhere";
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, OwnColorsInTerminal,
    ::testing::Values(
        OwnColorsCase{
            "xterm",
            "xterm",
            {"xterm", "-geometry", "80x25+0+0", "-fa", "DejaVu Sans Mono", "-fs", "12", "-e"},
            {}},
        OwnColorsCase{"kitty",
                      "kitty",
                      {"kitty", "--config", "NONE", "-o", "font_family=DejaVu Sans Mono", "-o",
                       "font_size=12", "-o", "initial_window_width=80c", "-o",
                       "initial_window_height=25c", "-o", "remember_window_size=no"},
                      {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"KITTY_CONFIG_DIRECTORY", "{folder}"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
