// The whole-palette commands from the main loop, and the kit's pick list they use.
#include <map>

#include "core/palette.h"
#include "editor/main_screen.h"
#include "editor/palette_commands.h"
#include "kit/pick_list.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/windows.h"
#include "oklab_reference.h"
#include "virtual_fixture.h"

namespace {

constexpr platform::Keystroke kF5 = keys::Extended(0x3F), kF6 = keys::Extended(0x40),
                              kF7 = keys::Extended(0x41), kF8 = keys::Extended(0x42),
                              kAltR = keys::Extended(0x13), kAltG = keys::Extended(0x22);

// The grey levels of Gray1..Gray5, entry by entry, as the editor documents them.
const int kGray[5][16] = {
    {0, 19, 21, 23, 25, 28, 31, 34, 38, 42, 46, 49, 52, 56, 60, 63},
    {0, 10, 14, 17, 19, 22, 25, 28, 31, 34, 40, 44, 48, 52, 55, 63},
    {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 63},
    {0, 59, 56, 48, 44, 40, 36, 32, 28, 24, 20, 18, 14, 10, 6, 63},
    {0, 36, 40, 44, 48, 51, 55, 59, 32, 28, 24, 20, 16, 12, 8, 63},
};
const int kDefaultDac[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

class PaletteCommandsTest : public VirtualPcTest {
 protected:
  // A start-up palette unlike the default: colour 3 on DAC register 40 with its own colour.
  void SetUnusualStartPalette() {
    pc().vga.palette_register[3] = 40;
    pc().vga.dac[40] = platform::Rgb6{7, 8, 9};
  }
  void ExpectGray(int palette) {
    for (int i = 0; i < 16; ++i) {
      int level = kGray[palette][i];
      EXPECT_EQ(work_pal[i].dac_reg, kDefaultDac[i]) << i;
      EXPECT_EQ(work_pal[i].r, level) << i;
      EXPECT_EQ(work_pal[i].b, level) << i;
      EXPECT_EQ(pc().vga.ShownColor(i), (platform::Rgb6{uint8_t(level), uint8_t(level), uint8_t(level)}));
    }
  }
  std::string Number(int row) { return pc().TextAt(row, 73, 3); }
};

TEST_F(PaletteCommandsTest, F5RestoresTheSelectedEntryOnly) {
  SetUnusualStartPalette();
  RunPaledit({keys::kDel, keys::kDel, keys::kDel, keys::kLeft, keys::kDel, keys::kLeft,
              keys::kIns, kF5});
  EXPECT_EQ(work_pal[3].dac_reg, 40);
  EXPECT_EQ(work_pal[3].r, 7);
  EXPECT_EQ(work_pal[3].g, 8);
  EXPECT_EQ(work_pal[3].b, 9);
  EXPECT_EQ(pc().vga.dac[40], (platform::Rgb6{7, 8, 9}));
  EXPECT_EQ(work_pal[4].r, 43) << "entry 4 keeps its edit";
  EXPECT_EQ(Number(16), "7  ");
}

TEST_F(PaletteCommandsTest, F6RestoresTheHardwareButKeepsWorkPalsDacRegisters) {
  SetUnusualStartPalette();
  RunPaledit({kF7, kF6});
  // F7 moved colour 3 onto DAC register 3; F6 points the hardware back at register 40.
  EXPECT_EQ(pc().vga.palette_register[3], 40);
  EXPECT_EQ(pc().vga.ShownColor(3), (platform::Rgb6{7, 8, 9}));
  EXPECT_EQ(work_pal[3].dac_reg, 3);
  EXPECT_EQ(work_pal[3].r, 7);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pc().vga.ShownColor(i).red, start_pal[i].r);
}

TEST_F(PaletteCommandsTest, F7AppliesTheDefaultPalette) {
  SetUnusualStartPalette();
  pc().vga.dac[62] = platform::Rgb6{1, 1, 1};
  RunPaledit({kF7});
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(pc().vga.palette_register[i], kDefaultDac[i]);
    EXPECT_EQ(pc().vga.ShownColor(i), platform::EgaColor(kDefaultDac[i])) << i;
  }
  EXPECT_EQ(work_pal[14].r, 63);
  EXPECT_EQ(work_pal[14].b, 21);
}

TEST_F(PaletteCommandsTest, F8ListLayout) {
  RunPaledit({kF8, keys::kDown});
  // Rows 8..14 with the frame: double top and bottom lines, single sides.
  EXPECT_EQ(pc().CharAt(8, 24), 0xD5);
  EXPECT_EQ(pc().CharAt(14, 45), 0xBE);
  EXPECT_EQ(pc().screen[14][23], platform::MakeCell(' ', 0x07)) << "no window row below 14";
  EXPECT_EQ(pc().TextAt(8, 28, 14), "Select Palette");
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(pc().TextAt(8 + n, 25, 20), " Gray" + std::to_string(n) + std::string(14, ' '));
    EXPECT_EQ(pc().AttrAt(8 + n, 25), n == 2 ? 0x0F : 0x70) << n;
    EXPECT_EQ(pc().AttrAt(8 + n, 44), n == 2 ? 0x0F : 0x70) << n;
  }
}

TEST_F(PaletteCommandsTest, F8AppliesTheChosenPalette) {
  struct Case {
    std::vector<platform::Keystroke> typed;
    int palette;  // -1: nothing applied
  };
  const Case cases[] = {
      {{kF8, keys::kEnter}, 0},
      {{kF8, keys::kDown, keys::kDown, keys::kEnter}, 2},
      {{kF8, keys::kUp, keys::kEnter}, 4},
      {{kF8, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter}, 0},
      {{kF8, keys::kDown, keys::kEscape}, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    std::vector<platform::Keystroke> typed = c.typed;
    typed.insert(typed.begin(), keys::kDel);  // colour 1, whose grey differs in every palette
    RunPaledit(typed);
    if (c.palette < 0) {
      EXPECT_EQ(work_pal[1].b, 42);
      EXPECT_EQ(Number(20), "42 ");
      EXPECT_EQ(pc().vga.ShownColor(1), (platform::Rgb6{0, 0, 42}));
      continue;
    }
    SCOPED_TRACE(testing::Message() << "Gray" << c.palette + 1);
    ExpectGray(c.palette);
    std::string level = std::to_string(kGray[c.palette][1]);
    EXPECT_EQ(Number(16), level + std::string(3 - level.size(), ' '));
  }
}

TEST_F(PaletteCommandsTest, F8ClosesWithoutATraceAndFlushesTheKeyboard) {
  RunPaledit({});
  auto before = std::vector<platform::Cell>(&pc().screen[0][0], &pc().screen[0][0] + 2000);
  SetUp();
  pc().arrivals = {{kF8}, {keys::kEscape, keys::kLeft, keys::kLeft}};
  virtual_pc::RunProgram();
  auto after = std::vector<platform::Cell>(&pc().screen[0][0], &pc().screen[0][0] + 2000);
  EXPECT_EQ(after, before);
  EXPECT_EQ(work_pal[0].r, 0) << "the keys typed ahead were discarded";
}

TEST_F(PaletteCommandsTest, LetterJumpOnlyOnceSwitchedOn) {
  // The palette-file picker switches letter jump on for good; here the test does it.
  static bool jump;
  for (bool letter_jump : {false, true}) {
    SetUp();
    jump = letter_jump;
    TypeKeys({kF8, keys::Char('g'), keys::Char('G'), keys::kEnter});
    virtual_pc::Run([] {
      KitInit();
      StartEditor();
      PickLetterJump = jump;
      MainLoop();
    });
    ExpectGray(letter_jump ? 2 : 0);
  }
}

TEST_F(PaletteCommandsTest, AltRLeavesEntries0And15AndNeverGivesZero) {
  pc().time_of_day = 4321;
  RunPaledit({kAltR});
  EXPECT_EQ(CallsNamed({"TimeOfDay"}).size(), 1u);
  EXPECT_EQ(pc().vga.ShownColor(0), (platform::Rgb6{0, 0, 0}));
  EXPECT_EQ(pc().vga.ShownColor(15), (platform::Rgb6{63, 63, 63}));
  for (int i = 1; i <= 14; ++i) {
    for (int16_t v : {work_pal[i].r, work_pal[i].g, work_pal[i].b}) {
      EXPECT_GE(v, 1);
      EXPECT_LE(v, 63);
    }
    EXPECT_EQ(work_pal[i].dac_reg, kDefaultDac[i]);
    EXPECT_EQ(pc().vga.ShownColor(i).green, work_pal[i].g);
  }
  EXPECT_EQ(Number(16), "0  ") << "entry 0 is still selected and black";
}

TEST_F(PaletteCommandsTest, AltRValuesFollowTheAcceptanceRule) {
  // P(v) is proportional to min(v, 35) / 35 for v = 1..63: 35 and up equally often, 1 one
  // 35th as often. Many runs with different clock readings, then a chi-square test.
  std::map<int, int> seen;
  int draws = 0;
  for (uint32_t clock = 1; clock <= 400; ++clock) {
    SetUp();
    pc().time_of_day = clock * 7919;
    RunPaledit({kAltR});
    for (int i = 1; i <= 14; ++i) {
      for (int16_t v : {work_pal[i].r, work_pal[i].g, work_pal[i].b}) {
        ++seen[v];
        ++draws;
      }
    }
  }
  double total_weight = 0;
  for (int v = 1; v <= 63; ++v) total_weight += v < 35 ? v / 35.0 : 1.0;
  double chi_square = 0;
  for (int v = 1; v <= 63; ++v) {
    double expected = draws * (v < 35 ? v / 35.0 : 1.0) / total_weight;
    double difference = seen[v] - expected;
    chi_square += difference * difference / expected;
  }
  EXPECT_EQ(seen.count(0), 0u);
  // 62 degrees of freedom: the 99.9th percentile is about 103.
  EXPECT_LT(chi_square, 103.0);
  EXPECT_GT(seen[63], seen[5] * 4);
}

TEST_F(PaletteCommandsTest, AltGTurnsTheDefaultPaletteGrey) {
  RunPaledit({keys::kDel, kAltG});
  EXPECT_EQ(CallsNamed({"SumToGray"}),
            (std::vector<std::string>{"SumToGray 0 6", "SumToGray 20 1", "SumToGray 7 1",
                                      "SumToGray 56 8"}));
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(work_pal[i].r, work_pal[i].g) << i;
    EXPECT_EQ(work_pal[i].g, work_pal[i].b) << i;
    EXPECT_EQ(pc().vga.ShownColor(i).red, work_pal[i].r) << i;
  }
  EXPECT_EQ(work_pal[0].r, 0);
  EXPECT_EQ(work_pal[15].r, 63);
  // Blue (0, 0, 42): (28 * 42 + 128) >> 8 = 5.
  EXPECT_EQ(work_pal[1].r, 5);
  EXPECT_EQ(Number(16), "5  ") << "the sliders show the grey of the selected colour";
  EXPECT_TRUE(CallsNamed({"SetPalReg"}).empty());
}

TEST_F(PaletteCommandsTest, PickListScrollsALongList) {
  static int choice;
  static uint8_t exit_code;
  TypeKeys({keys::kEnd, keys::kUp, keys::kEnter});
  virtual_pc::Run([] {
    KitInit();
    choice = 1;
    PickList([](int n) { return ShortStr("Item ") + LongToStr(n); }, 12, 10, 2, 30, 7, true,
             PickColors{0x70, 0x70, 0x70, 0x0F, 0xF0, 0xF0}, "", choice);
    exit_code = PickExit;
  });
  EXPECT_EQ(choice, 11);
  EXPECT_EQ(exit_code, kPickEnter);
}

// Alt-J over the DOS palette: Right on each line, once, for colours 1..15 as the
// floating-point formula sees them: a 32nd lighter, an eighth more chroma, a 64th of a turn on,
// the others kept as near as the levels allow; colour 0 never changes. Then each key one undo
// step, and the window gone with the palette as adjusted.
TEST_F(PaletteCommandsTest, AltJAdjustsColours1To15ByLightnessChromaAndHue) {
  const platform::Keystroke kAltJ = keys::Extended(0x24);
  struct Case {
    const char* name;
    std::vector<platform::Keystroke> keys;  // in the window
    int what;                               // 0 lightness, 1 chroma, 2 hue
  };
  const Case cases[] = {
      {"lighter", {keys::kRight}, 0},
      {"richer", {keys::kDown, keys::kRight}, 1},
      {"hue on", {keys::kUp, keys::kRight}, 2},
  };
  platform::VgaModel dos;
  dos.Reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::vector<platform::Keystroke> typed = {keys::Char('j')};
    typed.insert(typed.end(), c.keys.begin(), c.keys.end());
    RunPaledit(typed);
    EXPECT_EQ(pc().TextAt(9, 31, 20), " Adjust colors 1-15 ");
    EXPECT_EQ(pc().vga.ShownColor(0), dos.ShownColor(0));
    for (int i = 1; i < 16; ++i) {
      SCOPED_TRACE("colour " + std::to_string(i));
      platform::Rgb6 w = dos.ShownColor(i), n = pc().vga.ShownColor(i);
      oklab::Lab was = oklab::LabOf({w.red, w.green, w.blue});
      oklab::Lab now = oklab::LabOf({n.red, n.green, n.blue});
      bool grey = was.Chroma() < oklab::kGreyChroma;
      double hue = grey ? 0 : fmod(now.Hue() - was.Hue() + 540, 360) - 180;
      // Beyond the screen's colours, chroma comes back to the most there is.
      bool chroma_kept = now.Chroma() > was.Chroma() - 0.02;
      if (c.what == 0) {
        if (was.l < 0.96) {
          EXPECT_NEAR(now.l - was.l, 1 / 32.0, 0.015);
        }
        if (!grey && chroma_kept) {
          EXPECT_LT(fabs(hue), 3.0);
        }
      } else if (c.what == 1) {
        EXPECT_NEAR(now.l, was.l, 0.015);
        if (grey) {
          EXPECT_LT(now.Chroma(), oklab::kGreyChroma) << "greys stay grey";
        }
        if (!grey) {
          EXPECT_LT(fabs(hue), 3.0);
        }
        EXPECT_GE(now.Chroma(), was.Chroma() - 0.01);
        EXPECT_LE(now.Chroma(), was.Chroma() * 9 / 8 + 0.01);
      } else {
        EXPECT_NEAR(now.l, was.l, 0.015);
        if (!grey) {
          EXPECT_NEAR(hue, 5.625, 3.0);
        }
        EXPECT_LE(now.Chroma(), was.Chroma() + 0.01);
      }
    }
  }
  // Two steps, then out and one undo: the palette after the first.
  SetUp();
  RunPaledit({kAltJ, keys::kRight});
  Pal_table after_one = work_pal;
  SetUp();
  RunPaledit({kAltJ, keys::kRight, keys::kRight, keys::kEscape, keys::Char('u')});
  EXPECT_EQ(pc().TextAt(8, 31, 16), "Color (0) Black ") << "the window gone";
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(work_pal[i].r, after_one[i].r) << i;
    EXPECT_EQ(work_pal[i].g, after_one[i].g) << i;
    EXPECT_EQ(work_pal[i].b, after_one[i].b) << i;
  }
  SetUp();
  RunPaledit({kAltJ, keys::kLeft, keys::kEnter, keys::Char('u')});
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pc().vga.ShownColor(i), dos.ShownColor(i)) << i;
}

}  // namespace
