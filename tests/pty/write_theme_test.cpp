// Alt-W in the real paledit on a pseudo-terminal: the theme it was started on gets the edited
// colours back in its own format, every other byte as it was, once the user said yes; a
// theme that cannot be written stays as it was, with a message that says why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "palload/samples.h"
#include "platform/model/colors.h"
#include "pty/paledit_screen.h"
#include "pty/temp_folder.h"
#include "themes/theme.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutMs = 3000;
const char* const kDel = "\x1b[3~";
const char* const kLeft = "\x1b[D";
const char* const kAltW = "\x1bw";
const char* const kQuestion = "already exists, Overwrite it?";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// paledit on `theme` in `folder`, colour 4 (red, ANSI slot 1) selected and its red stepped
// once: the six bits it has now, or -1.
int StartAndEditColorFour(ptytest::PtyTerminal& paledit, const fs::path& folder,
                          const std::string& theme) {
  ptytest::StartOptions options;
  options.cwd = folder.string();
  if (!paledit.Start(PALEDIT_BINARY, {theme}, options) ||
      !paledit.WaitForText("Color (0)", kTimeoutMs)) {
    return -1;
  }
  std::string before = ptytest::SliderNumbers(paledit);
  for (int i = 0; i < 4; ++i) paledit.Send(kDel);
  if (!paledit.WaitForText("Color (4)", kTimeoutMs) || !paledit.WaitForQuiet(100)) return -1;
  before = ptytest::SliderNumbers(paledit);
  paledit.Send(kLeft);
  if (!paledit.WaitFor([&] { return ptytest::SliderNumbers(paledit) != before; }, kTimeoutMs)) {
    return -1;
  }
  return std::stoi(ptytest::SliderNumbers(paledit).substr(0, 3));
}

struct Case {
  const char* name;
  const char* sample;
  themes::Format format;
  const char* old_text;         // colour 4's value as the file writes it
  std::vector<int> slots_read;  // the slots that read as colour 4 (base16's red is bright red)
};

class WriteTheme : public testing::TestWithParam<Case> {};

// The file differs from the original in one line, colour 4's, and there only in its value;
// the format's reader finds the edited red and every other colour's eight bits as they were.
TEST_P(WriteTheme, ChangesColourFoursValueAlone) {
  const Case& c = GetParam();
  ptytest::TempFolder folder;
  const std::string original = palload_test::ReadSample(c.sample);
  const fs::path file = folder.path() / c.sample;
  ptytest::Put(file, original);
  ptytest::PtyTerminal paledit;
  int red = StartAndEditColorFour(paledit, folder.path(), c.sample);
  ASSERT_GE(red, 0) << paledit.error() << paledit.ScreenText();
  ASSERT_TRUE(paledit.Send(kAltW));
  ASSERT_TRUE(paledit.WaitForText(kQuestion, kTimeoutMs)) << paledit.ScreenText();
  ASSERT_TRUE(paledit.Send("y"));
  ASSERT_TRUE(paledit.WaitFor([&] { return ptytest::Contents(file) != original; }, kTimeoutMs));
  const std::string written = ptytest::Contents(file);

  std::vector<std::string> before = Lines(original), after = Lines(written);
  ASSERT_EQ(before.size(), after.size());
  int changed = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    ++changed;
    size_t at = before[i].find(c.old_text);
    ASSERT_NE(at, std::string::npos) << "line " << i + 1 << ": " << before[i];
    EXPECT_EQ(after[i].substr(0, at), before[i].substr(0, at)) << after[i];
    size_t rest = at + strlen(c.old_text);
    EXPECT_EQ(after[i].size(), before[i].size()) << after[i];
    EXPECT_EQ(after[i].substr(rest), before[i].substr(rest)) << after[i];
  }
  EXPECT_EQ(changed, 1) << written;

  themes::Theme old_theme, new_theme;
  ASSERT_EQ(themes::Read(c.format, original, &old_theme).verdict, themes::Verdict::kRead);
  ASSERT_EQ(themes::Read(c.format, written, &new_theme).verdict, themes::Verdict::kRead);
  themes::Theme expected = old_theme;
  for (int slot : c.slots_read) expected.slots[slot].red = platform::Scale6To8(red);
  for (int slot = 0; slot < 16; ++slot) {
    EXPECT_EQ(new_theme.slots[slot], expected.slots[slot]) << "slot " << slot;
  }
  EXPECT_EQ(new_theme.foreground, old_theme.foreground);
  EXPECT_EQ(new_theme.background, old_theme.background);
  EXPECT_EQ(new_theme.cursor, old_theme.cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WriteTheme,
    testing::Values(
        Case{"Xresources", "Xresources", themes::Format::kXresources, "rgb:1111/eeee/0808", {1}},
        Case{"Kitty", "kitty.conf", themes::Format::kKitty, "#11ee08", {1}},
        Case{"AlacrittyToml", "alacritty.toml", themes::Format::kAlacritty, "#11ee08", {1}},
        Case{"Base16", "base16.yaml", themes::Format::kBase16, "887740", {1, 9}},
        Case{"Foot", "foot.ini", themes::Format::kFoot, "11ee08", {1}},
        Case{"Gogh", "gogh.yml", themes::Format::kGogh, "#11EE08", {1}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A palette file is its colours: colour 4's three bytes change, and the other 45 stay.
TEST(WriteTheme, APaletteFileChangesInColourFoursBytesAlone) {
  ptytest::TempFolder folder;
  themes::Theme theme;
  ASSERT_EQ(
      themes::Read(themes::Format::kKitty, palload_test::ReadSample("kitty.conf"), &theme).verdict,
      themes::Verdict::kRead);
  const std::string original = themes::Write(themes::Format::kPal, theme, "");
  const fs::path file = folder.path() / "MINE.PAL";
  ptytest::Put(file, original);
  ptytest::PtyTerminal paledit;
  ASSERT_GE(StartAndEditColorFour(paledit, folder.path(), "MINE.PAL"), 0) << paledit.error();
  ASSERT_TRUE(paledit.Send(kAltW));
  ASSERT_TRUE(paledit.WaitForText(kQuestion, kTimeoutMs)) << paledit.ScreenText();
  ASSERT_TRUE(paledit.Send("y"));
  ASSERT_TRUE(paledit.WaitFor([&] { return ptytest::Contents(file) != original; }, kTimeoutMs));
  const std::string written = ptytest::Contents(file);
  ASSERT_EQ(written.size(), original.size());
  for (size_t i = 0; i < written.size(); ++i) {
    if (i != 12) {
      EXPECT_EQ(written[i], original[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(written[12], original[12] + 1) << "colour 4's red, one step up";
}

// What a user may have done to the theme before Alt-W, and what must be left of it.
TEST(WriteThemeRefused, NoLeavesTheFileAsItWas) {
  ptytest::TempFolder folder;
  const std::string original = palload_test::ReadSample("kitty.conf");
  const fs::path file = folder.path() / "kitty.conf";
  ptytest::Put(file, original);
  struct stat before;
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  ptytest::PtyTerminal paledit;
  ASSERT_GE(StartAndEditColorFour(paledit, folder.path(), "kitty.conf"), 0) << paledit.error();
  ASSERT_TRUE(paledit.Send(kAltW));
  ASSERT_TRUE(paledit.WaitForText(kQuestion, kTimeoutMs)) << paledit.ScreenText();
  ASSERT_TRUE(paledit.Send("n"));
  ASSERT_TRUE(paledit.WaitFor(
      [&] { return paledit.ScreenText().find(kQuestion) == std::string::npos; }, kTimeoutMs));
  ASSERT_TRUE(paledit.WaitForQuiet(200));
  struct stat after;
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(ptytest::Contents(file), original);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// Read-only, as even root must leave it; and a palette file that paledit did not start on.
TEST(WriteThemeRefused, AReadOnlyThemeOrNoneIsSaidAndNothingChanges) {
  ptytest::TempFolder folder;
  const std::string original = palload_test::ReadSample("kitty.conf");
  const fs::path file = folder.path() / "kitty.conf";
  ptytest::Put(file, original);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  {
    ptytest::PtyTerminal paledit;
    ASSERT_GE(StartAndEditColorFour(paledit, folder.path(), "kitty.conf"), 0) << paledit.error();
    ASSERT_TRUE(paledit.Send(kAltW));
    EXPECT_TRUE(paledit.WaitForText("kitty.conf is read-only. Nothing was written.", kTimeoutMs))
        << paledit.ScreenText();
    EXPECT_EQ(paledit.ScreenText().find(kQuestion), std::string::npos);
  }
  EXPECT_EQ(ptytest::Contents(file), original);
  ptytest::PtyTerminal paledit;
  ptytest::StartOptions options;
  options.cwd = folder.path().string();
  ASSERT_TRUE(paledit.Start(PALEDIT_BINARY, {}, options)) << paledit.error();
  ASSERT_TRUE(paledit.WaitForText("Color (0)", kTimeoutMs));
  ASSERT_TRUE(paledit.Send(kAltW));
  EXPECT_TRUE(paledit.WaitForText("No theme to write back", kTimeoutMs)) << paledit.ScreenText();
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// kitty's theme chooser leaves the colours in a file that kitty.conf includes: they are that
// file's, and kitty.conf has none to write into.
TEST(WriteThemeRefused, ColoursFromAnIncludedFileAreSaidToBeThatFiles) {
  ptytest::TempFolder folder;
  const std::string original = palload_test::ReadSample("includes/kitty.conf");
  const std::string included = palload_test::ReadSample("includes/current-theme.conf");
  ptytest::Put(folder.path() / "kitty.conf", original);
  ptytest::Put(folder.path() / "current-theme.conf", included);
  ptytest::PtyTerminal paledit;
  ASSERT_GE(StartAndEditColorFour(paledit, folder.path(), "kitty.conf"), 0) << paledit.error();
  ASSERT_TRUE(paledit.Send(kAltW));
  EXPECT_TRUE(paledit.WaitForText("kitty.conf has no \"color0\" of its own", kTimeoutMs))
      << paledit.ScreenText();
  EXPECT_TRUE(paledit.WaitForText("Nothing was written.", kTimeoutMs)) << paledit.ScreenText();
  EXPECT_EQ(ptytest::Contents(folder.path() / "kitty.conf"), original);
  EXPECT_EQ(ptytest::Contents(folder.path() / "current-theme.conf"), included);
}

// A binary property list is read but not written: the message says how to make it XML.
TEST(WriteThemeRefused, ABinaryIterm2ThemeSaysHowToMakeItXml) {
  ptytest::TempFolder folder;
  const std::string original = palload_test::ReadSample("Mine-binary.itermcolors");
  ptytest::Put(folder.path() / "Mine.itermcolors", original);
  ptytest::PtyTerminal paledit;
  ASSERT_GE(StartAndEditColorFour(paledit, folder.path(), "Mine.itermcolors"), 0)
      << paledit.error();
  ASSERT_TRUE(paledit.Send(kAltW));
  EXPECT_TRUE(paledit.WaitForText("Mine.itermcolors is a binary property list", kTimeoutMs))
      << paledit.ScreenText();
  EXPECT_TRUE(paledit.WaitForText("plutil -convert xml1", kTimeoutMs)) << paledit.ScreenText();
  EXPECT_EQ(ptytest::Contents(folder.path() / "Mine.itermcolors"), original);
}

// The link stays a link to the same file, whose contents change.
TEST(WriteThemeThroughALink, ChangesTheFileItLeadsTo) {
  ptytest::TempFolder folder;
  const std::string original = palload_test::ReadSample("kitty.conf");
  fs::create_directory(folder.path() / "themes");
  const fs::path target = folder.path() / "themes" / "mine.conf";
  ptytest::Put(target, original);
  fs::create_symlink("themes/mine.conf", folder.path() / "kitty.conf");
  ptytest::PtyTerminal paledit;
  ASSERT_GE(StartAndEditColorFour(paledit, folder.path(), "kitty.conf"), 0) << paledit.error();
  ASSERT_TRUE(paledit.Send(kAltW));
  ASSERT_TRUE(paledit.WaitForText(kQuestion, kTimeoutMs)) << paledit.ScreenText();
  ASSERT_TRUE(paledit.Send("y"));
  EXPECT_TRUE(paledit.WaitFor([&] { return ptytest::Contents(target) != original; }, kTimeoutMs));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "kitty.conf"));
  EXPECT_EQ(fs::read_symlink(folder.path() / "kitty.conf"), "themes/mine.conf");
  EXPECT_EQ(
      std::distance(fs::directory_iterator(folder.path() / "themes"), fs::directory_iterator()), 1);
}

}  // namespace
