// What the palload tests share: a palette file with a different colour in every slot, the
// colours the terminal or a theme must then show (worked out here, not with the program's
// own code), a folder of the test's own, and a program run with its output captured.
#pragma once

#include <stdint.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace palload_test {

struct Rgb6 {
  int r, g, b;  // 0..63
};

// Text colour i's colour: every component different in every entry, 0 and 63 among them.
Rgb6 FileColor(int i);
// The 48 bytes that hold `colors` (entries 0..15), each byte component + entry + constant.
std::string PaletteFileBytes(const Rgb6 colors[16]);
std::string TestPaletteFile();

// The ANSI slot that shows text colour `vga` (bits 0 and 2 exchanged), and the eight-bit
// component a six-bit one becomes.
int SlotOf(int vga);
int Scale(int six_bits);

struct Rgb8 {
  int r, g, b;
};
// What slot 0..15 shows once the test palette is applied.
Rgb8 SlotColor(int slot);
std::string SlotHex(int slot);  // "#rrggbb"

// The sequences that set all 16 slots, in slot order: OSC 4 and the Linux console's.
std::string ExpectedOsc4();
std::string ExpectedConsoleEscapes();

class Folder {
 public:
  Folder();
  ~Folder();
  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to `name` in the folder and gives its path.
  std::string Put(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

// A test with the test palette file in a folder of its own.
class WithPaletteFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    file_ = folder_.Put("MINE.PAL", TestPaletteFile());
  }
  Folder folder_;
  std::string file_;
};

struct Ran {
  int code = -1;  // the exit code, or 128 + the signal
  std::string out, err;
};
struct RunOptions {
  std::string input;                       // standard input
  std::map<std::string, std::string> env;  // added to the test's own environment
  bool own_session = false;                // without a controlling terminal
};
// Runs `argv` (argv[0] a path) and waits for it; standard input, output and error are pipes.
Ran RunProgram(const std::vector<std::string>& argv, const RunOptions& options = RunOptions());

}  // namespace palload_test
