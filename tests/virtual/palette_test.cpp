// The palette model's hardware access, on the virtual PC.
#include "core/palette.h"
#include "kit/keyboard.h"
#include "kit/palette_hardware.h"
#include "kit/screen.h"
#include "virtual_fixture.h"

namespace {

// The tests put palette code through virtual_pc::Run, then compare the recorded calls with the VGA
// state left behind. SetUp is called again inside a test when a second scenario needs a fresh
// machine.
class PaletteTest : public VirtualPcTest {};

// Green and blue stay at 1 and 2 while red varies, so swapped components would show. TableOf(16,
// 5) makes entry 3 {19, 5, 1, 2}.
Pal_table TableOf(int16_t dac_base, int16_t r) {
  Pal_table table;
  for (int i = 0; i < 16; ++i) table[i] = Pal_rec{static_cast<int16_t>(dac_base + i), r, 1, 2};
  return table;
}

TEST_F(PaletteTest, DacWriteTakesEachComponentModulo64) {
  struct Case {
    int16_t stored;
    uint8_t shown;
  };
  // Negative values wrap as their low six bits do: -1 shows as 63 and -64 as 0, while 200 - 3 * 64
  // gives 8.
  const Case cases[] = {{0, 0}, {63, 63}, {64, 0}, {127, 63}, {-1, 63}, {-64, 0}, {200, 8}};
  for (const Case& c : cases) {
    SetUp();
    // The lambda captures nothing, so it can only reach a static. The separate assignment matters,
    // because an initialiser here would run for the first case only.
    static Case current;
    current = c;
    virtual_pc::Run([] {
      work_pal[3] = Pal_rec{3, current.stored, current.stored, current.stored};
      ApplyEntry(3);
    });
    EXPECT_EQ(pc().vga.dac[3], (platform::Rgb6{c.shown, c.shown, c.shown})) << c.stored;
    EXPECT_EQ(work_pal[3].r, c.stored) << "work_pal keeps what was stored";
  }
}

TEST_F(PaletteTest, ApplyEntryWritesPaletteRegisterThenDac) {
  virtual_pc::Run([] {
    work_pal[6] = Pal_rec{6, 10, 20, 30};
    ApplyEntry(6);
  });
  EXPECT_EQ(pc().calls, (std::vector<std::string>{"SetPalReg 6 6", "SetDac 6 10 20 30"}));
  EXPECT_EQ(pc().vga.ShownColor(6), (platform::Rgb6{10, 20, 30}));
}

TEST_F(PaletteTest, ApplyTableWritesEachEntryBeforeCopyingIt) {
  static Pal_table table = TableOf(16, 5);
  virtual_pc::Run([] { ApplyTable(table); });
  // The expected log alternates the two writes entry by entry. Writing the sixteen palette
  // registers first would end in the same state but fail here.
  std::vector<std::string> expected;
  for (int i = 0; i < 16; ++i) {
    expected.push_back("SetPalReg " + std::to_string(i) + " " + std::to_string(16 + i));
    expected.push_back("SetDac " + std::to_string(16 + i) + " 5 1 2");
  }
  EXPECT_EQ(pc().calls, expected);
  // The palette registers now select the table's DAC registers.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(pc().vga.palette_register[i], 16 + i);
    EXPECT_EQ(work_pal[i].dac_reg, 16 + i);
  }
}

TEST_F(PaletteTest, ApplyTableOfWorkPalItselfRewritesAllAndKeepsIt) {
  static Pal_table before;
  virtual_pc::Run([] {
    work_pal = TableOf(0, 70);  // stored unreduced
    before = work_pal;
    ApplyTable(work_pal);
  });
  // Sixteen entries at two calls each, even though source and destination are the same table.
  EXPECT_EQ(pc().calls.size(), 32u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(work_pal[i].r, 70);
    EXPECT_EQ(pc().vga.dac[i].red, 6);
  }
}

TEST_F(PaletteTest, DefaultPaletteLoadingIsOnlyEverSwitchedOn) {
  virtual_pc::Run(EnableDefaultPaletteLoading);
  EXPECT_EQ(pc().calls, (std::vector<std::string>{"ReadVideoDisplayData"}));

  SetUp();
  // 19h has bit 08h set, and clearing it alone gives the 11h expected below.
  pc().vga.video_display_data = 0x19;
  virtual_pc::Run(EnableDefaultPaletteLoading);
  EXPECT_EQ(pc().calls,
            (std::vector<std::string>{"ReadVideoDisplayData", "EnableDefaultPaletteLoad"}));
  EXPECT_EQ(pc().vga.video_display_data, 0x11);
}

TEST_F(PaletteTest, FlushKeyboardDiscardsTypedAheadKeysWithoutWaiting) {
  pc().type_ahead = {keys::kLeft, keys::Char('a')};
  pc().arrivals.push_back({keys::kF10});  // typed later: not the flush's business
  virtual_pc::Run(FlushKeyboard);
  EXPECT_TRUE(pc().type_ahead.empty());
  // The index has not moved, so the flush never waited for the later key.
  EXPECT_EQ(pc().next_arrival, 0u);

  SetUp();
  virtual_pc::RunResult result = virtual_pc::Run(FlushKeyboard);
  EXPECT_FALSE(result.exited);
  EXPECT_EQ(pc().calls, (std::vector<std::string>{"FlushKeyboard"}));
}

TEST_F(PaletteTest, RegisterArgumentsTakeTheLowByte) {
  virtual_pc::Run([] {
    SetPalReg(0x0103, 0x0214);
    SetDac(0x0114, 1, 2, 3);
  });
  // 0214h is logged as its low byte, 20, but the DAC number is logged whole as 276 and reduced to
  // 14h only where it selects the register.
  EXPECT_EQ(pc().calls, (std::vector<std::string>{"SetPalReg 3 20", "SetDac 276 1 2 3"}));
  EXPECT_EQ(pc().vga.palette_register[3], 20);
  EXPECT_EQ(pc().vga.dac[0x14], (platform::Rgb6{1, 2, 3}));
}

}  // namespace
