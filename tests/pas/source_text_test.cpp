// The source-text export, written through Alt-S's writer on the virtual PC and then compiled
// by Free Pascal into a program that declares Pal_rec and prints the constant's records.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/palette.h"
#include "files/source_text.h"
#include "kit/program.h"
#include "kit/screen.h"
#include "platform/virtual/virtual_machine.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  int dac_reg, r, g, b;
};

// What a palette exports: work_pal set to it, then the writer.
std::string Export(const std::vector<Entry>& palette) {
  virtual_pc::machine().Reset();
  for (int i = 0; i < 16; ++i) {
    work_pal[i] = Pal_rec{static_cast<int16_t>(palette[i].dac_reg),
                          static_cast<int16_t>(palette[i].r), static_cast<int16_t>(palette[i].g),
                          static_cast<int16_t>(palette[i].b)};
  }
  virtual_pc::Run([] {
    KitInit();
    WriteSourceText("VGAPAL.PAS");
  });
  const virtual_pc::VirtualFile* file = virtual_pc::machine().disk.Find("VGAPAL.PAS");
  return file == nullptr ? "" : file->bytes;
}

// The records that Free Pascal reads from the export, as the test program prints them.
bool CompileAndPrint(const std::string& text, std::vector<Entry>* printed, std::string* error) {
  std::string pattern = (fs::temp_directory_path() / "paledit-fpc-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    *error = "no temporary folder";
    return false;
  }
  const fs::path dir = pattern;
  std::ofstream(dir / "VGAPAL.PAS", std::ios::binary) << text;
  fs::copy_file(PRINT_PAL_SOURCE, dir / "print_pal.pas");
  std::string compile = std::string(FPC_BINARY) + " -FE" + dir.string() + " -o" +
                        (dir / "printpal").string() + " " + (dir / "print_pal.pas").string() +
                        " > " + (dir / "fpc.log").string() + " 2>&1";
  bool ok = false;
  if (system(compile.c_str()) != 0) {
    std::ifstream log(dir / "fpc.log");
    *error = "fpc refused the export:\n" + std::string(std::istreambuf_iterator<char>(log), {});
  } else if (FILE* out = popen((dir / "printpal").c_str(), "r")) {
    Entry entry;
    while (fscanf(out, "%d %d %d %d", &entry.dac_reg, &entry.r, &entry.g, &entry.b) == 4) {
      printed->push_back(entry);
    }
    ok = pclose(out) == 0;
    if (!ok) *error = "the test program failed";
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return ok;
}

const int kLabels[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// Free Pascal compiles the export and the program prints `want`.
void ExpectPascalReads(const std::string& text, const std::vector<Entry>& want) {
  std::vector<Entry> printed;
  std::string error;
  ASSERT_TRUE(CompileAndPrint(text, &printed, &error)) << error;
  ASSERT_EQ(printed.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(printed[i].dac_reg, want[i].dac_reg) << "entry " << i;
    EXPECT_EQ(printed[i].r, want[i].r) << "entry " << i;
    EXPECT_EQ(printed[i].g, want[i].g) << "entry " << i;
    EXPECT_EQ(printed[i].b, want[i].b) << "entry " << i;
  }
}

std::vector<Entry> DosDefault() {
  std::vector<Entry> palette;
  for (int i = 0; i < 16; ++i) {
    int low = (i & 8) ? 21 : 0, high = (i & 8) ? 63 : 42;
    Entry e{kLabels[i], i & 4 ? high : low, i & 2 ? high : low, i & 1 ? high : low};
    if (i == 6) e.g = 21;  // brown
    palette.push_back(e);
  }
  return palette;
}

TEST(SourceText, DosDefaultPaletteAsDocumentedAndAsFreePascalReadsIt) {
  const std::string text = Export(DosDefault());
  ASSERT_EQ(text.size(), 985u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 19);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const std::string head =
      "  CONST\n"
      "     VGA_pal    : ARRAY [0..15] OF Pal_rec =\n"
      "        (\n"
      "        (dac_reg: 0; r:$00; g:$00; b:$00), { Black     }\n"
      "        (dac_reg: 1; r:$00; g:$00; b:$2A), { Blue      }\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  // Each entry line is 56 characters and its line feed.
  const size_t first_entry = 8 + 45 + 10;
  EXPECT_EQ(text.substr(first_entry + 6 * 57, 57),
            "        (dac_reg:20; r:$2A; g:$15; b:$00), { Brown     }\n");
  const std::string tail =
      "        (dac_reg:63; r:$3F; g:$3F; b:$3F)  { White     }\n"
      "        );";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // Only the last element goes without a comma.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(text.substr(first_entry + i * 57 + 40, 5), i < 15 ? "), { " : ")  { ") << i;
  }
  ExpectPascalReads(text, DosDefault());
}

TEST(SourceText, OtherDacRegistersKeepTheirLabelsAndValuesTheirLowByte) {
  std::vector<Entry> remapped, read_back;
  for (int i = 0; i < 16; ++i) {
    remapped.push_back(Entry{i == 6 ? 6 : 100 + i, 63 - 4 * i, (i * 37 + 5) % 64, 4 * i});
    read_back.push_back(Entry{kLabels[i], 63 - 4 * i, (i * 37 + 5) % 64, 4 * i});
  }
  remapped[3].g = 0x1FF;
  read_back[3].g = 0xFF;
  const std::string text = Export(remapped);
  ASSERT_EQ(text.size(), 985u);
  ExpectPascalReads(text, read_back);
}

}  // namespace
