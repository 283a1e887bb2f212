// paledit started with a picture, the real binaries in a pseudo-terminal: it shows the
// palette that palload --from-picture makes of it, as paledit started with that theme shows
// it, cell for cell; a picture it cannot read is said so before the screen is taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/test_pictures.h"
#include "pty/pty_terminal.h"
#include "pty/temp_folder.h"

namespace {

constexpr int kTimeoutMs = 5000;

// Colours of the terminal before paledit starts, none of them a picture's.
ptytest::Palette StartPalette() {
  ptytest::Palette palette;
  for (int slot = 0; slot < 16; ++slot) {
    palette[slot] = ptytest::Rgb{static_cast<uint8_t>(255 - 5 * slot),
                                 static_cast<uint8_t>(3 * slot), static_cast<uint8_t>(100 + slot)};
  }
  return palette;
}

bool SameColor(const ptytest::CellColor& x, const ptytest::CellColor& y) {
  return x.kind == y.kind && x.index == y.index && x.rgb == y.rgb;
}
bool SameCell(const ptytest::Cell& x, const ptytest::Cell& y) {
  return x.glyph == y.glyph && SameColor(x.fg, y.fg) && SameColor(x.bg, y.bg) && x.bold == y.bold &&
         x.blink == y.blink && x.reverse == y.reverse;
}

struct Shown {
  ptytest::Palette palette;
  std::string screen;
  std::vector<ptytest::Cell> cells;
};

Shown Started(const std::string& file, const std::string& folder) {
  ptytest::StartOptions options;
  options.palette = StartPalette();
  options.cwd = folder;
  ptytest::PtyTerminal paledit;
  Shown shown;
  EXPECT_TRUE(paledit.Start(PALEDIT_BINARY, {file}, options)) << paledit.error();
  EXPECT_TRUE(paledit.WaitFor([&] { return paledit.palette() != StartPalette(); }, kTimeoutMs))
      << paledit.ScreenText();
  EXPECT_TRUE(paledit.WaitForQuiet(300));
  shown.palette = paledit.palette();
  shown.screen = paledit.ScreenText();
  for (int row = 0; row < paledit.rows(); ++row) {
    for (int column = 0; column < paledit.cols(); ++column) {
      shown.cells.push_back(paledit.CellAt(row, column));
    }
  }
  return shown;
}

TEST(PaleditStartedWithAPicture, ShowsThePaletteMadeOfItAsThatThemeWould) {
  ptytest::TempFolder folder;
  const std::string dir = folder.path().string();
  picture_test::WriteFile(dir + "/photo.jpg",
                          picture_test::JpegBytes(picture_test::Photo(640, 400, 11)));
  picture_test::WriteFile(dir + "/rainbow.png",
                          picture_test::PngBytes(picture_test::Rainbow(300, 100)));
  for (const char* picture : {"photo.jpg", "rainbow.png"}) {
    SCOPED_TRACE(picture);
    // The theme palload makes of the picture, written by a shell as a user would.
    const std::string theme = std::string(picture) + ".conf";
    ptytest::PtyTerminal shell;
    ptytest::StartOptions options;
    options.cwd = dir;
    ASSERT_TRUE(shell.Start("/bin/sh",
                            {"-c", std::string("'") + PALLOAD_BINARY + "' --export kitty " +
                                       "--from-picture " + picture + " > " + theme},
                            options));
    std::optional<ptytest::ExitStatus> made = shell.WaitForExit(kTimeoutMs);
    ASSERT_TRUE(made && !made->signaled && made->code == 0) << shell.ScreenText();

    Shown from_picture = Started(picture, dir);
    Shown from_theme = Started(theme, dir);
    EXPECT_EQ(from_picture.palette, from_theme.palette);
    EXPECT_EQ(from_picture.screen, from_theme.screen);
    ASSERT_EQ(from_picture.cells.size(), from_theme.cells.size());
    for (size_t i = 0; i < from_picture.cells.size(); ++i) {
      ASSERT_TRUE(SameCell(from_picture.cells[i], from_theme.cells[i])) << "cell " << i;
    }
  }
}

TEST(PaleditStartedWithAPicture, OneItCannotReadIsSaidSoAndNothingDrawn) {
  ptytest::TempFolder folder;
  const std::string dir = folder.path().string();
  std::string png = picture_test::PngBytes(picture_test::Photo(200, 100, 12));
  picture_test::WriteFile(dir + "/cut.png", png.substr(0, png.size() / 2));
  ptytest::StartOptions options;
  options.palette = StartPalette();
  options.cwd = dir;
  ptytest::PtyTerminal paledit;
  ASSERT_TRUE(paledit.Start(PALEDIT_BINARY, {"cut.png"}, options)) << paledit.error();
  std::optional<ptytest::ExitStatus> exit = paledit.WaitForExit(kTimeoutMs);
  ASSERT_TRUE(exit.has_value());
  EXPECT_FALSE(exit->signaled);
  EXPECT_EQ(exit->code, 1);
  EXPECT_NE(paledit.ScreenText().find("paledit: cut.png ends early: the PNG picture is truncated"),
            std::string::npos)
      << paledit.ScreenText();
  EXPECT_EQ(paledit.Osc4QueryCount(), 0);
  EXPECT_FALSE(paledit.AltScreen());
  EXPECT_EQ(paledit.palette(), StartPalette());
}

}  // namespace
