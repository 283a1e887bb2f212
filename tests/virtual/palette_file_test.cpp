// The palette file on the virtual PC: the bytes F2 writes, and what F4 and the reader do with
// good, short, long, damaged, read-only and vanished files.
#include <string>

#include "core/palette.h"
#include "editor/main_screen.h"
#include "files/palette_file.h"
#include "files/save_dialogs.h"
#include "kit/screen.h"
#include "virtual_fixture.h"

namespace {

using keys::Char;
using platform::Keystroke;

constexpr Keystroke kF2 = keys::Extended(0x3C), kF4 = keys::Extended(0x3E),
                    kF7 = keys::Extended(0x41);

static_assert(kPaletteFileConstant[0] <= 177 && kPaletteFileConstant[1] <= 177 &&
                  kPaletteFileConstant[2] <= 177,
              "63 + 15 + the constant must stay within a byte");

struct Rgb {
  int r, g, b;
  int operator[](int c) const { return c == 0 ? r : c == 1 ? g : b; }
};

// Every component at 0 and at 63 somewhere, and no two entries alike.
Rgb Distinct(int i) {
  return Rgb{i == 15 ? 0 : 63 - 4 * i, i == 1 ? 0 : i == 2 ? 63 : (i * 37 + 5) % 64,
             i == 15 ? 63 : 4 * i};
}

// The file as the format describes it: per entry, red, green, blue, each + index + constant.
std::string FileBytes(Rgb (*color)(int)) {
  std::string bytes;
  for (int i = 0; i < 16; ++i) {
    for (int c = 0; c < 3; ++c) bytes += static_cast<char>(color(i)[c] + i + kPaletteFileConstant[c]);
  }
  return bytes;
}

std::string ErrorRow(const std::string& message) {
  std::string row(58, ' ');
  int column = (11 + 68 + 1) / 2 - static_cast<int>(message.size()) / 2;
  row.replace(column - 11, message.size(), message);
  return row;
}

class PaletteFileTest : public VirtualPcTest {
 protected:
  // The hardware shows Distinct's colours when the editor starts.
  void StartWithDistinctColors() {
    for (int i = 0; i < 16; ++i) {
      Rgb c = Distinct(i);
      pc().vga.WriteDac(pc().vga.palette_register[i], c.r, c.g, c.b);
    }
  }
  // What each text colour shows now.
  std::vector<std::vector<int>> Shown() const {
    std::vector<std::vector<int>> shown;
    for (int i = 0; i < 16; ++i) {
      platform::Rgb6 c = virtual_pc::machine().vga.ShownColor(i);
      shown.push_back({c.red, c.green, c.blue});
    }
    return shown;
  }
  static std::vector<std::vector<int>> Expected(Rgb (*color)(int)) {
    std::vector<std::vector<int>> colors;
    for (int i = 0; i < 16; ++i) colors.push_back({color(i).r, color(i).g, color(i).b});
    return colors;
  }
};

Rgb Zero(int) { return Rgb{0, 0, 0}; }

TEST_F(PaletteFileTest, F2WritesFortyEightBytes) {
  // All components 0: byte k is k div 3 plus the constant of component k mod 3.
  std::string zero;
  for (int k = 0; k < 48; ++k) zero += static_cast<char>(k / 3 + kPaletteFileConstant[k % 3]);
  EXPECT_EQ(FileBytes(Zero), zero);

  struct Case {
    const char* name;
    Rgb (*color)(int);
  };
  const Case cases[] = {{"all zero", Zero}, {"distinct", Distinct}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (int i = 0; i < 16; ++i) {
      Rgb rgb = c.color(i);
      pc().vga.WriteDac(pc().vga.palette_register[i], rgb.r, rgb.g, rgb.b);
    }
    RunPaledit({kF2, Char('p'), keys::kEnter});
    ASSERT_NE(pc().disk.Find("P.PAL"), nullptr);
    EXPECT_EQ(pc().disk.Find("P.PAL")->bytes, FileBytes(c.color));
  }
}

TEST_F(PaletteFileTest, SavedAndLoadedBackRestoresEveryEntry) {
  StartWithDistinctColors();
  // Save, put the DOS default palette up, load the file again.
  RunPaledit({kF2, Char('m'), Char('i'), Char('n'), Char('e'), keys::kEnter, kF7, kF4,
              keys::kEnter});
  EXPECT_EQ(Shown(), Expected(Distinct));
  for (int i = 0; i < 16; ++i) {
    Rgb c = Distinct(i);
    EXPECT_EQ(work_pal[i].r, c.r);
    EXPECT_EQ(work_pal[i].g, c.g);
    EXPECT_EQ(work_pal[i].b, c.b);
    EXPECT_EQ(work_pal[i].dac_reg, default_dac_index[i]);
  }
  // The sliders follow: entry 0's red 63, green 5, blue 0.
  EXPECT_EQ(pc().TextAt(16, 73, 3), "63 ");
  EXPECT_EQ(pc().TextAt(18, 73, 3), "5  ");
  EXPECT_EQ(pc().TextAt(20, 73, 3), "0  ");
  EXPECT_EQ(pc().CharAt(18, 71 - 5), 0xDB) << "the green thumb";
}

TEST_F(PaletteFileTest, ReaderAppliesEntryByEntryToTheirOwnDacRegisters) {
  // Another program pointed palette register 6 at DAC register 6.
  pc().vga.WritePaletteRegister(6, 6);
  pc().disk.Add("DUSK.PAL", FileBytes(Distinct));
  RunPaledit({kF4, keys::kEnter});
  std::vector<std::string> want;
  for (int i = 0; i < 16; ++i) {
    int reg = i == 6 ? 6 : default_dac_index[i];
    Rgb c = Distinct(i);
    want.push_back("SetPalReg " + std::to_string(i) + " " + std::to_string(reg));
    want.push_back("SetDac " + std::to_string(reg) + " " + std::to_string(c.r) + " " +
                   std::to_string(c.g) + " " + std::to_string(c.b));
  }
  EXPECT_EQ(CallsNamed({"SetPalReg", "SetDac"}), want);
  EXPECT_EQ(pc().vga.dac[20], (platform::Rgb6{42, 21, 0})) << "DAC 20 is not entry 6's now";
}

// ReadPaletteFile on its own, for the name the test gives.
struct Reader {
  static std::string name;
  static bool result, returned;
  static void Run() {
    returned = false;
    result = ReadPaletteFile(name.c_str());
    returned = true;
  }
};
std::string Reader::name;
bool Reader::result, Reader::returned;

TEST_F(PaletteFileTest, WhatTheReaderAcceptsAndRefuses) {
  const std::string good = FileBytes(Distinct);
  std::string below = good, above = good;
  below[0] = static_cast<char>(kPaletteFileConstant[0] - 1);             // entry 0 red -1
  above[47] = static_cast<char>(64 + 15 + kPaletteFileConstant[2]);      // entry 15 blue 64
  struct Case {
    const char* name;
    std::string bytes;
    bool read_only;
    const char* message;  // null: loaded
  };
  const Case cases[] = {
      {"exactly 48 bytes", good, false, nullptr},
      {"longer: the first 48 count", good + "\xFF\x00 more bytes", false, nullptr},
      {"read-only", good, true, nullptr},
      {"empty", "", false, " Unable to open C:\\F.PAL"},
      {"47 bytes", good.substr(0, 47), false, " Unable to open C:\\F.PAL"},
      {"a value below 0", below, false, " Invalid palette file C:\\F.PAL"},
      {"a value above 63 in the last byte", above, false, " Invalid palette file C:\\F.PAL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    pc().disk.Add("F.PAL", c.bytes).read_only = c.read_only;
    virtual_pc::Run([] {
      KitInit();
      StartEditor();
    });
    const Pal_table before = work_pal;
    pc().calls.clear();
    Reader::name = "C:\\F.PAL";
    virtual_pc::Run(Reader::Run);
    if (c.message == nullptr) {
      ASSERT_TRUE(Reader::returned);
      EXPECT_TRUE(Reader::result);
      EXPECT_EQ(Shown(), Expected(Distinct));
      EXPECT_TRUE(CallsNamed({"Speaker"}).empty());
    } else {
      EXPECT_FALSE(Reader::returned) << "the error window waits";
      EXPECT_EQ(pc().TextAt(12, 11, 58), ErrorRow(c.message));
      // The reader's tone, then the window's.
      EXPECT_EQ(CallsNamed({"Speaker"}), (std::vector<std::string>{"SpeakerOn 200", "SpeakerOff",
                                                                   "SpeakerOn 200", "SpeakerOff"}));
      EXPECT_TRUE(CallsNamed({"SetPalReg", "SetDac"}).empty()) << "nothing applied";
      for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(work_pal[i].r, before[i].r);
        EXPECT_EQ(work_pal[i].g, before[i].g);
        EXPECT_EQ(work_pal[i].b, before[i].b);
      }
      // A key closes the window; the reader reports the failure.
      SetUp();
      pc().disk.Add("F.PAL", c.bytes);
      TypeKeys({Char(' ')});
      virtual_pc::Run([] {
        KitInit();
        Reader::Run();
      });
      ASSERT_TRUE(Reader::returned);
      EXPECT_FALSE(Reader::result);
    }
    ASSERT_NE(pc().disk.Find("F.PAL"), nullptr);
    EXPECT_EQ(pc().disk.Find("F.PAL")->bytes, c.bytes) << "reading changes nothing";
  }
}

TEST_F(PaletteFileTest, AFileDeletedAfterPickingCannotBeOpened) {
  pc().disk.Add("GONE.PAL", FileBytes(Distinct));
  TypeKeys({keys::kEnter});
  virtual_pc::Run([] {
    KitInit();
    StartEditor();
    LoadPicker(file_name);
  });
  ASSERT_EQ(Str(file_name), "C:\\GONE.PAL");
  pc().disk.files.clear();
  pc().calls.clear();
  Reader::name = Str(file_name);
  virtual_pc::Run(Reader::Run);
  EXPECT_EQ(pc().TextAt(12, 11, 58), ErrorRow(" Unable to open C:\\GONE.PAL"));
  EXPECT_EQ(CallsNamed({"Speaker"}).size(), 4u) << "tone 3 before the window and in it";
  EXPECT_TRUE(CallsNamed({"SetPalReg", "SetDac"}).empty());
}

TEST_F(PaletteFileTest, F4WithNoPaletteFilesLeavesThePaletteAlone) {
  pc().disk.Add("DUSK.COM", std::string(353, '\xC3'));
  RunPaledit({kF4});
  EXPECT_EQ(pc().TextAt(14, 27, 24), "Palette files not found.");
  EXPECT_TRUE(CallsNamed({"SetPalReg", "SetDac"}).empty()) << "the palette is unchanged";
}

}  // namespace
