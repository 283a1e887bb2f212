// The palette-file reader on the virtual PC, fed any bytes as the file: it must not crash,
// must apply a file only when every colour decodes into 0..63, and must apply nothing at all
// from a file it refuses.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/palette.h"
#include "files/palette_file.h"
#include "kit/program.h"
#include "kit/screen.h"
#include "platform/virtual/virtual_machine.h"

namespace {

bool returned, loaded;

void Read() {
  returned = false;
  loaded = ReadPaletteFile("C:\\F.PAL");
  returned = true;
}

// The format's rule, independent of the reader: 48 bytes at least, and byte 3i + c within
// the 64 values that entry i's component c can take.
bool Decodable(const uint8_t* data, size_t size) {
  if (size < 48) return false;
  for (int k = 0; k < 48; ++k) {
    int value = data[k] - k / 3 - kPaletteFileConstant[k % 3];
    if (value < 0 || value > 63) return false;
  }
  return true;
}

void Check(bool holds) {
  if (!holds) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  virtual_pc::Machine& pc = virtual_pc::machine();
  pc.Reset();
  pc.disk.Add("F.PAL", std::string(reinterpret_cast<const char*>(data), size));
  pc.arrivals.push_back({0x3920});  // a blank, to close an error window
  virtual_pc::Run(KitInit);
  // Colours no file can hold, so that any entry taken from the file shows.
  for (int i = 0; i < 16; ++i) work_pal[i] = Pal_rec{static_cast<int16_t>(100 + i), -1, -1, -1};
  pc.calls.clear();

  virtual_pc::Run(Read);
  Check(returned);
  Check(loaded == Decodable(data, size));
  bool applied = false;
  for (const std::string& call : pc.calls) {
    applied |= call.rfind("SetPalReg", 0) == 0 || call.rfind("SetDac", 0) == 0;
  }
  for (int i = 0; i < 16; ++i) {
    const Pal_rec& entry = work_pal[i];
    Check(entry.dac_reg == 100 + i);
    if (!loaded) {
      Check(entry.r == -1 && entry.g == -1 && entry.b == -1);
      continue;
    }
    Check(entry.r >= 0 && entry.r <= 63 && entry.g >= 0 && entry.g <= 63 && entry.b >= 0 &&
          entry.b <= 63);
    const platform::Rgb6& shown = pc.vga.dac[100 + i];
    Check(shown.red == entry.r && shown.green == entry.g && shown.blue == entry.b);
  }
  Check(applied == loaded);
  if (loaded) {
    uint8_t again[kPaletteFileBytes];
    EncodePaletteFile(work_pal, again);
    Check(memcmp(again, data, kPaletteFileBytes) == 0);
  }
  return 0;
}
