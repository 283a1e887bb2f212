// Alt-I in the real paledit on a pseudo-terminal, with a home of the test's own: the palette
// being edited is installed for the terminal paledit runs in (kitty, told by KITTY_WINDOW_ID),
// a second install adds nothing, and where the terminal cannot be told or its configuration
// cannot be changed the message window says why and no file changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/model/colors.h"
#include "pty/paledit_screen.h"
#include "pty/temp_folder.h"
#include "themes/theme.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutMs = 5000;
const char* const kDel = "\x1b[3~";
const char* const kLeft = "\x1b[D";
const char* const kAltI = "\x1bi";
const char* const kInclude = "include palload.conf";

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// paledit in `folder`'s home, kitty's window variable set where `in_kitty`, and no kitty to
// run: its remote control, which install tries in kitty, would talk to this pty. Colour 4
// (red, ANSI slot 1) selected and its red stepped once: the six bits it has now, or -1.
int StartAndEditColorFour(ptytest::PtyTerminal& paledit, const fs::path& folder, bool in_kitty,
                          const std::string& term = "xterm-256color") {
  fs::create_directories(folder / "home");
  fs::create_directories(folder / "bin");
  ptytest::StartOptions options;
  options.term = term;
  options.env["SHELL"] = "/bin/bash";
  options.cwd = (folder / "home").string();
  options.env["HOME"] = (folder / "home").string();
  options.env["PATH"] = (folder / "bin").string();
  if (in_kitty) options.env["KITTY_WINDOW_ID"] = "1";
  if (!paledit.Start(PALEDIT_BINARY, {}, options) ||
      !paledit.WaitForText("Color (0)", kTimeoutMs)) {
    return -1;
  }
  for (int i = 0; i < 4; ++i) paledit.Send(kDel);
  if (!paledit.WaitForText("Color (4)", kTimeoutMs) || !paledit.WaitForQuiet(100)) return -1;
  std::string before = ptytest::SliderNumbers(paledit);
  paledit.Send(kLeft);
  if (!paledit.WaitFor([&] { return ptytest::SliderNumbers(paledit) != before; }, kTimeoutMs)) {
    return -1;
  }
  return std::stoi(ptytest::SliderNumbers(paledit).substr(0, 3));
}

bool Gone(ptytest::PtyTerminal& paledit, const std::string& text) {
  return paledit.WaitFor([&] { return paledit.ScreenText().find(text) == std::string::npos; },
                         kTimeoutMs);
}

// The include line is added once, palload's file holds the edited red, and the window names
// what changed and how to take it back; the second install, by the plain second key, rewrites
// the colours and adds nothing.
TEST(InstallKey, InstallsTheEditedPaletteForKittyOnceAndSaysHowToTakeItBack) {
  ptytest::TempFolder folder;
  const fs::path kitty = folder.path() / "home/.config/kitty";
  ptytest::PtyTerminal paledit;
  int red = StartAndEditColorFour(paledit, folder.path(), true);
  ASSERT_GE(red, 0) << paledit.error() << paledit.ScreenText();
  ASSERT_TRUE(paledit.Send(kAltI));
  ASSERT_TRUE(paledit.WaitForText("Palette installed", kTimeoutMs)) << paledit.ScreenText();
  const std::string screen = paledit.ScreenText();
  EXPECT_NE(screen.find("Installed the palette for kitty"), std::string::npos) << screen;
  EXPECT_NE(screen.find("~/.config/kitty/kitty.conf the line: include palload.conf"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("To take it back: palload --uninstall kitty"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("palload: "), std::string::npos) << screen;

  const std::string config = ptytest::Contents(kitty / "kitty.conf");
  EXPECT_EQ(config, std::string(kInclude) + "\n");
  themes::Theme installed;
  ASSERT_EQ(
      themes::Read(themes::Format::kKitty, ptytest::Contents(kitty / "palload.conf"), &installed)
          .verdict,
      themes::Verdict::kRead);
  EXPECT_EQ(installed.slots[1].red, platform::Scale6To8(static_cast<uint8_t>(red)));
  // Every colour as paledit shows it in the terminal now, in the six bits it edits.
  for (int slot = 0; slot < 16; ++slot) {
    const ptytest::Rgb& shown = paledit.palette()[slot];
    auto six = [](uint8_t eight) { return platform::Scale6To8(platform::ScaleHexTo6(eight, 2)); };
    EXPECT_EQ(installed.slots[slot], (platform::Rgb8{six(shown.r), six(shown.g), six(shown.b)}))
        << slot;
  }

  // Any key closes the window; a second install after a second edit.
  ASSERT_TRUE(paledit.Send(" "));
  ASSERT_TRUE(Gone(paledit, "Palette installed"));
  std::string before = ptytest::SliderNumbers(paledit);
  ASSERT_TRUE(paledit.Send(kLeft));
  ASSERT_TRUE(
      paledit.WaitFor([&] { return ptytest::SliderNumbers(paledit) != before; }, kTimeoutMs));
  red = std::stoi(ptytest::SliderNumbers(paledit).substr(0, 3));
  ASSERT_TRUE(paledit.Send("i"));
  ASSERT_TRUE(paledit.WaitForText("Palette installed", kTimeoutMs)) << paledit.ScreenText();
  EXPECT_NE(paledit.ScreenText().find("reads it already"), std::string::npos)
      << paledit.ScreenText();
  EXPECT_EQ(Count(ptytest::Contents(kitty / "kitty.conf"), kInclude), 1);
  ASSERT_EQ(
      themes::Read(themes::Format::kKitty, ptytest::Contents(kitty / "palload.conf"), &installed)
          .verdict,
      themes::Verdict::kRead);
  EXPECT_EQ(installed.slots[1].red, platform::Scale6To8(static_cast<uint8_t>(red)));
}

// st has no configuration of its colours: the shell's start-up file runs palload, the one
// beside paledit, never paledit itself.
TEST(InstallKey, AShellStartupLineRunsPalloadNotPaledit) {
  ptytest::TempFolder folder;
  ptytest::PtyTerminal paledit;
  ASSERT_GE(StartAndEditColorFour(paledit, folder.path(), false, "st-256color"), 0)
      << paledit.error() << paledit.ScreenText();
  ASSERT_TRUE(paledit.Send(kAltI));
  ASSERT_TRUE(paledit.WaitForText("Palette installed", kTimeoutMs)) << paledit.ScreenText();
  const std::string bashrc = ptytest::Contents(folder.path() / "home/.bashrc");
  EXPECT_NE(bashrc.find(std::string("then '") + PALLOAD_BINARY + "' "), std::string::npos)
      << bashrc;
  EXPECT_EQ(bashrc.find("paledit'"), std::string::npos) << bashrc;
}

// Each refusal: the window says why, the configuration is byte for byte as it was, palload
// wrote no file of its own, and paledit goes on.
TEST(InstallKey, ARefusalSaysWhyAndChangesNothing) {
  const struct {
    bool in_kitty;
    bool read_only;
    const char* said;
  } kCases[] = {
      {true, true, "kitty.conf is read-only; nothing was changed"},
      {false, false, "Cannot tell which terminal this is"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.said);
    ptytest::TempFolder folder;
    const fs::path kitty = folder.path() / "home/.config/kitty";
    ptytest::PtyTerminal paledit;
    const std::string original = "font_size 12\n";
    fs::create_directories(kitty);
    ptytest::Put(kitty / "kitty.conf", original);
    if (c.read_only) chmod((kitty / "kitty.conf").c_str(), 0444);
    ASSERT_GE(StartAndEditColorFour(paledit, folder.path(), c.in_kitty), 0)
        << paledit.error() << paledit.ScreenText();
    ASSERT_TRUE(paledit.Send(kAltI));
    ASSERT_TRUE(paledit.WaitForText(c.said, kTimeoutMs)) << paledit.ScreenText();
    EXPECT_NE(paledit.ScreenText().find("Install palette"), std::string::npos);
    EXPECT_EQ(ptytest::Contents(kitty / "kitty.conf"), original);
    EXPECT_FALSE(fs::exists(kitty / "palload.conf"));
    EXPECT_FALSE(fs::exists(folder.path() / "home/.local/state/palload"));
    ASSERT_TRUE(paledit.Send(" "));
    ASSERT_TRUE(Gone(paledit, "Install palette"));
    EXPECT_TRUE(paledit.WaitForText("Color (4)", kTimeoutMs));
  }
}

}  // namespace
