// File names in the real terminal program, on a pseudo-terminal, in folders of their own: the
// palette file of the command line loaded as F4 loads one (and what F4 never lists refused at
// once), names in UTF-8 on disk and legible on the screen, names that look alike each
// opening their own file, every file of a deep directory listed, and a name without a base
// refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/codec/sequences.h"
#include "pty/paledit_screen.h"
#include "pty/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ptytest::Put;
using ptytest::SliderNumbers;

constexpr int kTimeoutMs = 3000;
const char* const kF2 = "\x1bOQ";
const char* const kF4 = "\x1bOS";
const char* const kEnd = "\x1b[F";
const char* const kDown = "\x1b[B";

struct Rgb6 {
  int r, g, b;
};

// A palette file whose colour 0 is `first` and whose other colours are black: each byte the
// component plus the entry's number plus the constant of red, green or blue.
std::string PaletteFile(Rgb6 first) {
  const int constants[3] = {0x2D, 0x5A, 0x87};
  std::string bytes;
  for (int entry = 0; entry < 16; ++entry) {
    const int components[3] = {first.r, first.g, first.b};
    for (int c = 0; c < 3; ++c) {
      bytes += static_cast<char>((entry == 0 ? components[c] : 0) + entry + constants[c]);
    }
  }
  return bytes;
}

// The three numbers beside the sliders for colour 0 = `color`, three cells each.
std::string Numbers(Rgb6 color) {
  std::string text;
  for (int value : {color.r, color.g, color.b}) {
    std::string number = std::to_string(value);
    text += number + std::string(3 - number.size(), ' ');
  }
  return text;
}

// Colour 0 as the terminal's start-up palette has it: xterm's black.
const Rgb6 kStartColor0 = {0, 0, 0};

bool Start(ptytest::PtyTerminal& terminal, const fs::path& folder,
           const std::vector<std::string>& args = {}) {
  ptytest::StartOptions options;
  options.cwd = folder.string();
  return terminal.Start(PALEDIT_BINARY, args, options) &&
         terminal.WaitForText("Color (0) Black", kTimeoutMs);
}

bool ShowsNumbers(ptytest::PtyTerminal& terminal, Rgb6 color) {
  return terminal.WaitFor([&] { return SliderNumbers(terminal) == Numbers(color); }, kTimeoutMs);
}

// F4, then the keys that choose an entry and Enter.
bool LoadWith(ptytest::PtyTerminal& terminal, const std::string& keys) {
  return terminal.Send(kF4) && terminal.WaitForText(" *.PAL ", kTimeoutMs) &&
         terminal.Send(keys + "\r");
}

std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(entry.path(), folder).string());
  }
  return names;
}

TEST(FileNamesPty, TheFileOfTheCommandLineIsLoadedAsF4LoadsIt) {
  struct Case {
    const char* what;
    const char* name;
    const char* bytes;  // nullptr: no such file
    const char* window;  // the refusal F4 shows, or nullptr when the file is loaded
  };
  const std::string good = PaletteFile({10, 20, 30});
  std::string out_of_range = good;
  out_of_range[0] = static_cast<char>(64 + 0x2D);
  const Case cases[] = {
      {"a palette file", "MINE.PAL", good.c_str(), nullptr},
      {"shorter than 48 bytes", "MINE.PAL", "short", " Unable to open MINE.PAL"},
      {"a colour outside 0..63", "MINE.PAL", out_of_range.c_str(),
       " Invalid palette file MINE.PAL"},
      {"no such file", "MINE.PAL", nullptr, " Unable to open MINE.PAL"},
      {"a name in UTF-8", "\xc3\xa9t\xc3\xa9.pal", "short",
       " Unable to open \xc3\xa9t\xc3\xa9.pal"},
      {"a name code page 437 cannot show", "a\xe2\x82\xac.pal", good.c_str(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ptytest::TempFolder folder;
    if (c.bytes != nullptr) Put(folder.path() / c.name, c.bytes);
    ptytest::PtyTerminal terminal;
    ASSERT_TRUE(Start(terminal, folder.path(), {c.name})) << terminal.error();
    if (c.window == nullptr) {
      EXPECT_TRUE(ShowsNumbers(terminal, {10, 20, 30})) << SliderNumbers(terminal);
      EXPECT_TRUE(terminal.WaitFor(
          [&] { return terminal.palette()[0] == ptytest::ToTerminal({10, 20, 30}); }, kTimeoutMs));
    } else {
      EXPECT_TRUE(terminal.WaitForText(c.window, kTimeoutMs)) << terminal.ScreenText();
      EXPECT_EQ(SliderNumbers(terminal), Numbers(kStartColor0));
    }
  }
}

// Whether `output` holds a bell of its own, not one that ends an OSC string.
bool Rang(const std::string& output) {
  bool in_string = false;
  for (size_t i = 0; i < output.size(); ++i) {
    if (!in_string && output.compare(i, 2, "\x1b]") == 0) {
      in_string = true;
    } else if (output[i] == '\a' && !in_string) {
      return true;
    } else if (output[i] == '\a' || output.compare(i, 2, "\x1b\\") == 0) {
      in_string = false;
    }
  }
  return false;
}

// What F4 never lists is refused at once, with F4's tone and message: a FIFO would wait for
// a writer before the terminal is even set up, and a link to the terminal would read the
// keyboard.
TEST(FileNamesPty, TheFileOfTheCommandLineIsRefusedAtOnceWhereF4ListsNoFile) {
  ptytest::TempFolder folder;
  ASSERT_EQ(mkfifo((folder.path() / "FIFO.PAL").c_str(), 0644), 0);
  fs::create_symlink("/dev/tty", folder.path() / "TTY.PAL");
  for (const char* name : {"FIFO.PAL", "TTY.PAL"}) {
    SCOPED_TRACE(name);
    ptytest::PtyTerminal terminal;
    ptytest::StartOptions options;
    options.cwd = folder.path().string();
    options.settle_startup = false;  // the tone is timed from the start
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(terminal.Start(PALEDIT_BINARY, {name}, options)) << terminal.error();
    // The open failure's tone comes first, then its window.
    EXPECT_TRUE(terminal.WaitFor([&] { return Rang(terminal.OutputSinceMark()); }, 100));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
    EXPECT_TRUE(terminal.WaitForText(std::string(" Unable to open ") + name, kTimeoutMs))
        << terminal.ScreenText();
    EXPECT_EQ(SliderNumbers(terminal), Numbers(kStartColor0));
    EXPECT_TRUE(terminal.Send("\r")) << "the keyboard is the editor's";
    EXPECT_TRUE(terminal.WaitFor(
        [&] { return terminal.ScreenText().find("Unable") == std::string::npos; }, kTimeoutMs));
  }
}

// Only a..z become capitals; the field's 8 are characters, however many bytes UTF-8 takes
// (typing on in a full field overwrites its last, as with "abcdefghijkl").
TEST(FileNamesPty, ATypedNameIsWrittenInUtf8AsTyped) {
  const std::string e = "\xc3\xa9";  // é
  struct Case {
    std::string typed, written;
  };
  const Case cases[] = {
      {e + "1", e + "1.PAL"},
      {e + e + e + e + e + e + e + e + e + "x", e + e + e + e + e + e + e + "X.PAL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    ptytest::TempFolder folder;
    ptytest::PtyTerminal terminal;
    ASSERT_TRUE(Start(terminal, folder.path())) << terminal.error();
    ASSERT_TRUE(terminal.Send(kF2) && terminal.WaitForText("File Name:", kTimeoutMs));
    ASSERT_TRUE(terminal.Send(c.typed + "\r"));
    // The save's own temporary file stands beside it until the file takes its name.
    std::set<std::string> written{c.written};
    EXPECT_TRUE(terminal.WaitFor([&] { return FilesIn(folder.path()) == written; }, kTimeoutMs))
        << "in the folder: " << testing::PrintToString(FilesIn(folder.path()));
  }
}

// été.pal as it reads; a character without a code-page-437 form (€) and a byte that is not
// UTF-8 as the stand-in ♦; each file opened by its own bytes.
TEST(FileNamesPty, NamesOnDiskAreListedLegiblyAndOpenedByTheirOwnBytes) {
  ptytest::TempFolder folder;
  Put(folder.path() / "a\xe2\x82\xac.pal", PaletteFile({4, 5, 6}));
  Put(folder.path() / "b\xff.pal", PaletteFile({7, 8, 9}));
  Put(folder.path() / "\xc3\xa9t\xc3\xa9.pal", PaletteFile({1, 2, 3}));
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal, folder.path())) << terminal.error();
  ASSERT_TRUE(terminal.Send(kF4));
  for (const char* shown : {"a\xe2\x99\xa6.pal", "b\xe2\x99\xa6.pal", "\xc3\xa9t\xc3\xa9.pal"}) {
    EXPECT_TRUE(terminal.WaitForText(shown, kTimeoutMs)) << shown << "\n" << terminal.ScreenText();
  }
  ASSERT_TRUE(terminal.Send("\r"));
  EXPECT_TRUE(ShowsNumbers(terminal, {4, 5, 6})) << SliderNumbers(terminal);
  ASSERT_TRUE(LoadWith(terminal, kDown));
  EXPECT_TRUE(ShowsNumbers(terminal, {7, 8, 9})) << SliderNumbers(terminal);
  ASSERT_TRUE(LoadWith(terminal, kEnd));
  EXPECT_TRUE(ShowsNumbers(terminal, {1, 2, 3})) << SliderNumbers(terminal);
}

// Names that look alike on the screen still open a file each, their own: two bytes that are
// not UTF-8, two Cyrillic names that code page 437 shows as ♦♦♦♦♦ both, and a real ♦ beside
// a byte shown as one.
TEST(FileNamesPty, NamesThatLookAlikeEachLoadTheirOwnFile) {
  const std::vector<std::pair<std::string, Rgb6>> files = {
      {"I\xff.PAL", {1, 2, 3}},
      {"I\xfe.PAL", {4, 5, 6}},
      {"\xd0\xa1\xd0\xb8\xd0\xbd\xd0\xb8\xd0\xb9.PAL", {7, 8, 9}},   // Синий
      {"\xd0\xa1\xd0\xb5\xd1\x80\xd1\x8b\xd0\xb9.PAL", {10, 11, 12}},  // Серый
      {"J\xe2\x99\xa6.PAL", {13, 14, 15}},                                  // J♦
      {"J\xfd.PAL", {16, 17, 18}},
  };
  ptytest::TempFolder folder;
  for (const auto& [name, color] : files) Put(folder.path() / name, PaletteFile(color));
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal, folder.path())) << terminal.error();
  std::set<std::string> loaded, expected;
  for (const auto& [name, color] : files) expected.insert(Numbers(color));
  for (size_t entry = 0; entry < files.size(); ++entry) {
    std::string downs;
    for (size_t i = 0; i < entry; ++i) downs += kDown;
    std::string before = SliderNumbers(terminal);
    ASSERT_TRUE(LoadWith(terminal, downs));
    // The numbers change to another file's, unless this entry loads the file just loaded.
    terminal.WaitFor([&] { return SliderNumbers(terminal) != before; }, 500);
    ASSERT_TRUE(terminal.WaitForQuiet(100));
    EXPECT_EQ(terminal.ScreenText().find("Unable"), std::string::npos) << terminal.ScreenText();
    loaded.insert(SliderNumbers(terminal));
  }
  EXPECT_EQ(loaded, expected) << "every entry its own file";
}

// 246 characters: A.PAL's full path fits 255, ABCDEFGH.PAL's does not; past 255 the
// directory itself cannot be named. Every file is listed and loads.
TEST(FileNamesPty, EveryFileOfADeepDirectoryIsListedAndLoads) {
  for (size_t depth : {246, 300}) {
    SCOPED_TRACE(depth);
    ptytest::TempFolder folder;
    fs::path deep = folder.path();
    while (deep.string().size() < depth) {
      size_t room = depth - deep.string().size() - 1;
      deep /= std::string(room < 60 ? room : 60, 'd');
    }
    ASSERT_EQ(deep.string().size(), depth);
    fs::create_directories(deep);
    Put(deep / "A.PAL", PaletteFile({11, 12, 13}));
    Put(deep / "ABCDEFGH.PAL", PaletteFile({21, 22, 23}));
    ptytest::PtyTerminal terminal;
    ASSERT_TRUE(Start(terminal, deep)) << terminal.error();
    ASSERT_TRUE(LoadWith(terminal, kEnd));
    EXPECT_TRUE(ShowsNumbers(terminal, {21, 22, 23})) << terminal.ScreenText();
    ASSERT_TRUE(LoadWith(terminal, ""));
    EXPECT_TRUE(ShowsNumbers(terminal, {11, 12, 13})) << terminal.ScreenText();
  }
}

TEST(FileNamesPty, ADirectoryWithoutABaseNameIsRefusedLikeAnEmptyName) {
  ptytest::TempFolder folder;
  fs::create_directory(folder.path() / "SUB");
  ptytest::PtyTerminal terminal;
  ASSERT_TRUE(Start(terminal, folder.path())) << terminal.error();
  for (const char* typed : {"sub/", "./"}) {
    SCOPED_TRACE(typed);
    ASSERT_TRUE(terminal.Send(kF2) && terminal.WaitForText("File Name:", kTimeoutMs));
    ASSERT_TRUE(terminal.Send(std::string(typed) + "\r"));
    ASSERT_TRUE(terminal.WaitFor(
        [&] { return terminal.ScreenText().find("File Name:") == std::string::npos; }, kTimeoutMs));
    ASSERT_TRUE(terminal.WaitForQuiet(100));
    EXPECT_EQ(FilesIn(folder.path()), std::set<std::string>{"SUB"});
    EXPECT_EQ(terminal.ScreenText().find("Unable"), std::string::npos) << terminal.ScreenText();
  }
}

}  // namespace
