// palload --from-picture, the real binary: a palette file by default and any format with
// --export, the same bytes each run; a picture it cannot read refused with exit 1 and
// nothing written, a theme given --into left as it was; a wrong command line exit 2.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "palload/palload_support.h"
#include "palload/samples.h"
#include "picture/test_pictures.h"
#include "pty/pty_terminal.h"
#include "themes/theme.h"

namespace {

using palload_test::Folder;
using palload_test::Ran;
using palload_test::RunProgram;

// Turns one 0 to 255 colour value into linear light by the sRGB curve, a straight line near black
// and a power above it. 10 is the last value on the line: 10 / 255 is 0.0392, just within 0.03928,
// while 11 gives 0.0431 and takes the power.
double Channel(int value) {
  double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
}
// The weights add up to 1, so black gives 0 and white 1. The tests only compare two results, to
// tell which of two colours is the darker.
double Luminance(platform::Rgb8 c) {
  return 0.2126 * Channel(c.red) + 0.7152 * Channel(c.green) + 0.0722 * Channel(c.blue);
}

TEST(FromPicture, WritesAPaletteFileOrAnyFormatTheSameEachRun) {
  Folder folder;
  const std::string kPictures[] = {
      folder.Put("photo.jpg", picture_test::JpegBytes(picture_test::Photo(800, 600, 3))),
      folder.Put("photo.png", picture_test::PngBytes(picture_test::Photo(300, 200, 4))),
  };
  for (const std::string& picture : kPictures) {
    SCOPED_TRACE(picture);
    Ran pal = RunProgram({PALLOAD_BINARY, "--from-picture", picture});
    ASSERT_EQ(pal.code, 0) << pal.err;
    EXPECT_EQ(pal.err, "");
    // A second run on the same picture must give the same bytes, so nothing that varies between
    // runs may steer the choice of colours.
    EXPECT_EQ(RunProgram({PALLOAD_BINARY, "--from-picture", picture}).out, pal.out);
    themes::Theme from_pal, from_kitty, light;
    ASSERT_EQ(themes::Read(themes::Format::kPal, pal.out, &from_pal).verdict,
              themes::Verdict::kRead);
    Ran kitty = RunProgram({PALLOAD_BINARY, "--export", "kitty", "--from-picture", picture});
    ASSERT_EQ(kitty.code, 0) << kitty.err;
    EXPECT_EQ(RunProgram({PALLOAD_BINARY, "--export", "kitty", "--from-picture", picture}).out,
              kitty.out);
    ASSERT_EQ(themes::Read(themes::Format::kKitty, kitty.out, &from_kitty).verdict,
              themes::Verdict::kRead);
    // The one palette in both: the file's six bits are the kitty theme's rounded.
    for (int slot = 0; slot < 16; ++slot) {
      // Both sides are brought to six bits first, because the palette file has already lost the
      // low bits that the kitty theme keeps; comparing eight bits could fail on a correct palette.
      EXPECT_EQ(platform::ToRgb6(from_kitty.slots[slot]), platform::ToRgb6(from_pal.slots[slot]))
          << "slot " << slot;
    }
    EXPECT_TRUE(from_kitty.has_foreground && from_kitty.has_background && from_kitty.has_cursor);
    EXPECT_EQ(from_kitty.background, from_kitty.slots[0]);
    EXPECT_EQ(from_kitty.foreground, from_kitty.slots[7]);
    // Slot 0 is the background and slot 7 the foreground, so a darker slot 0 means a dark theme.
    // With --light below, the same two slots must compare the other way round.
    EXPECT_LT(Luminance(from_kitty.slots[0]), Luminance(from_kitty.slots[7])) << "dark";
    // Here the options follow the picture, while the kitty run above has --export before it, so
    // both orders are covered.
    Ran bright =
        RunProgram({PALLOAD_BINARY, "--from-picture", picture, "--light", "--export", "kitty"});
    ASSERT_EQ(bright.code, 0) << bright.err;
    ASSERT_EQ(themes::Read(themes::Format::kKitty, bright.out, &light).verdict,
              themes::Verdict::kRead);
    EXPECT_GT(Luminance(light.slots[0]), Luminance(light.slots[7])) << "light";
  }
}

TEST(FromPicture, APictureItCannotReadIsRefusedAndNothingWritten) {
  Folder folder;
  const std::string png = picture_test::PngBytes(picture_test::Photo(200, 100, 5));
  const std::string jpeg = picture_test::JpegBytes(picture_test::Photo(200, 100, 6));
  const std::string theme = "color0 #000000\n";  // not a picture either
  const std::string into = folder.Put("into.conf", palload_test::ReadSample("kitty.conf"));
  struct Case {
    const char* what;
    std::string bytes;
    const char* problem;
  };
  // The truncated pictures keep their first two thirds, so the start that tells PNG from JPEG is
  // still there and the message can name the format. The last header claims 100000 x 100000, which
  // is 10000 megapixels against a limit of 100, and has no data behind it, so the refusal has to
  // come from the stated size.
  const Case kCases[] = {
      {"not a picture", theme, "is not a PNG or JPEG picture"},
      {"a truncated PNG", png.substr(0, png.size() * 2 / 3), "the PNG picture is truncated"},
      {"a truncated JPEG", jpeg.substr(0, jpeg.size() * 2 / 3), "the JPEG picture is truncated"},
      {"a PNG of 0 x 0", picture_test::PngHeaderOnly(0, 0), "0 x 0 pixels"},
      {"a PNG header of 100000 x 100000, no data", picture_test::PngHeaderOnly(100000, 100000),
       "over the 100 megapixels"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The name has no extension, so the bytes alone can tell what the file is.
    std::string path = folder.Put("it", c.bytes);
    // Each bad picture is tried with a palette file to standard output, a text theme to standard
    // output, and a text theme into an existing file. The first list spells out its type because
    // the bare braces after it give the loop nothing to deduce one from.
    for (const std::vector<std::string>& options : {std::vector<std::string>{},
                                                    {"--export", "kitty"},
                                                    {"--export", "kitty", "--into", into}}) {
      std::vector<std::string> argv = {PALLOAD_BINARY, "--from-picture", path};
      argv.insert(argv.end(), options.begin(), options.end());
      SCOPED_TRACE(testing::PrintToString(argv));
      Ran ran = RunProgram(argv);
      EXPECT_EQ(ran.code, 1);
      EXPECT_EQ(ran.out, "");
      // rfind from position 0 matches only at the very start, so the message must open with the
      // program's name and the picture's path.
      EXPECT_EQ(ran.err.rfind("palload: " + path + " ", 0), 0u) << ran.err;
      EXPECT_NE(ran.err.find(c.problem), std::string::npos) << ran.err;
      // The ending is 22 characters long, its newline included. The size is tested first because
      // size() - 22 would wrap round on a shorter message and substr would throw.
      EXPECT_TRUE(ran.err.size() > 22 &&
                  ran.err.substr(ran.err.size() - 22) == "; nothing was written\n")
          << ran.err;
    }
  }
  // Compared once, after the loop: every case has had its run with --into by then, so a change
  // made by any of them shows here.
  EXPECT_EQ(palload_test::ReadSample("kitty.conf"), [&] {
    Ran cat = RunProgram({"/bin/cat", into});
    return cat.out;
  }()) << "the theme given --into is as it was";
}

// A palette file's bytes are not for a terminal's screen: there the terminal takes the
// picture's colours, as palload FILE sets them. A theme in text is written, and a picture
// given as a theme is pointed to --from-picture.
TEST(FromPicture, OnATerminalItsColoursAreSetInsteadOfWritten) {
  Folder folder;
  std::string picture =
      folder.Put("it.png", picture_test::PngBytes(picture_test::Photo(64, 48, 3)));
  // The reference for the palette check below: the same picture's colours as text, captured
  // through a run without the test terminal.
  Ran kitty = RunProgram({PALLOAD_BINARY, "--from-picture", picture, "--export", "kitty"});
  ASSERT_EQ(kitty.code, 0) << kitty.err;
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* shown;
  };
  const Case kCases[] = {
      {{"--from-picture", picture}, 0, ""},
      {{"--from-picture", picture, "--export", "kitty"}, 0, "color0 #"},
      {{picture}, 1, "is a picture; --from-picture "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // A new terminal for each case, so colours set by one run cannot pass for those of the next.
    ptytest::PtyTerminal terminal;
    ptytest::StartOptions options;
    // Large enough that the theme's sixteen colour lines and a message with a long path can stay
    // on the screen, where the text is looked for.
    options.rows = 60;
    options.cols = 200;
    ASSERT_TRUE(terminal.Start(PALLOAD_BINARY, c.args, options)) << terminal.error();
    std::optional<ptytest::ExitStatus> exit = terminal.WaitForExit(5000);
    // Stops the test here if palload has not ended within the bound, since exit is dereferenced
    // next.
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, c.code);
    EXPECT_NE(terminal.ScreenText().find(c.shown), std::string::npos) << terminal.ScreenText();
    // Only the plain --from-picture case has two arguments; the others have four and one. It is
    // the one that must set the terminal's colours.
    if (c.args.size() != 2) continue;
    // Every slot as the kitty theme made of the same picture names it.
    for (int slot = 0; slot < 16; ++slot) {
      ptytest::Rgb shown = terminal.palette()[slot];
      char line[32];
      // The space after the slot number keeps color1 from matching color10, and the newline makes
      // the colour end its line. The longest line, for slot 15, takes 17 bytes with its
      // terminator, well within the buffer.
      snprintf(line, sizeof line, "color%d #%02x%02x%02x\n", slot, shown.r, shown.g, shown.b);
      EXPECT_NE(kitty.out.find(line), std::string::npos) << line;
    }
  }
}

TEST(FromPicture, AWrongCommandLineExitsWithTwo) {
  Folder folder;
  std::string picture =
      folder.Put("it.png", picture_test::PngBytes(picture_test::Flat(8, 8, 10, 20, 30)));
  // A real palette file and a real picture, so that a refusal below comes from how the arguments
  // are combined and not from a file that cannot be read.
  std::string theme = folder.Put("MINE.PAL", palload_test::TestPaletteFile());
  struct Case {
    std::vector<std::string> line;
    // A std::string, not a literal's pointer as in the tests above, because one message is built
    // around the theme's path.
    std::string message;
  };
  const Case kCases[] = {
      {{"--light", theme}, "palload: --light is for a theme made --from-picture"},
      {{"--from-picture"}, "palload: --from-picture needs a PICTURE\n"},
      {{"--from-picture", picture, theme},
       "palload: --from-picture makes the theme; " + theme + " is not for it too\n"},
      {{"--from-picture", picture, "--from", "kitty"},
       "palload: --from-picture makes the theme; --from is not for it too\n"},
      {{"--from-picture", picture, "--into", theme}, "palload: --into THEME needs --export FORMAT"},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> argv = {PALLOAD_BINARY};
    argv.insert(argv.end(), c.line.begin(), c.line.end());
    SCOPED_TRACE(testing::PrintToString(c.line));
    Ran ran = RunProgram(argv);
    EXPECT_EQ(ran.code, 2);
    EXPECT_EQ(ran.out, "");
    // Only the start is compared, so more text may follow. Where the expected message ends in a
    // newline, its whole first line is fixed.
    EXPECT_EQ(ran.err.rfind(c.message, 0), 0u) << ran.err;
  }
}

}  // namespace
