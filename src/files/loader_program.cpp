#include "files/loader_program.h"

#include "core/palette.h"
#include "files/save_file.h"

namespace {

// One entry's block. Bytes 4, 15, 17 and 19 are the entry index, red, green and blue.
const uint8_t kLoaderTemplate[kLoaderBlockBytes] = {
    0xB8, 0x07, 0x10,  // MOV AX,1007h  read palette register BL ...
    0xB3, 0x00,        // MOV BL,i
    0xCD, 0x10,        // INT 10h       ... into BH: the DAC register it selects now
    0x30, 0xDB,        // XOR BL,BL
    0x86, 0xFB,        // XCHG BL,BH    BX := that DAC register
    0xB8, 0x10, 0x10,  // MOV AX,1010h  set DAC register BX ...
    0xB6, 0x00,        // MOV DH,red
    0xB5, 0x00,        // MOV CH,green
    0xB1, 0x00,        // MOV CL,blue
    0xCD, 0x10,        // INT 10h       ... to (DH, CH, CL)
};
constexpr int kIndexOffset = 4, kRedOffset = 15, kGreenOffset = 17, kBlueOffset = 19;
// RET to the zero word DOS leaves on a .COM program's stack: INT 20h at PSP:0000 ends it.
constexpr uint8_t kReturn = 0xC3;

uint8_t LowByte(int16_t value) { return static_cast<uint8_t>(value & 0xFF); }

void BuildLoaderProgram(const Pal_table& table, uint8_t bytes[kLoaderProgramBytes]) {
  for (int i = 0; i < 16; ++i) {
    uint8_t* block = bytes + kLoaderBlockBytes * i;
    for (int j = 0; j < kLoaderBlockBytes; ++j) block[j] = kLoaderTemplate[j];
    block[kIndexOffset] = static_cast<uint8_t>(i);
    block[kRedOffset] = LowByte(table[i].r);
    block[kGreenOffset] = LowByte(table[i].g);
    block[kBlueOffset] = LowByte(table[i].b);
  }
  bytes[kLoaderProgramBytes - 1] = kReturn;
}

}  // namespace

void WriteLoaderProgram(const ShortStr& name) {
  uint8_t bytes[kLoaderProgramBytes];
  BuildLoaderProgram(work_pal, bytes);
  SaveFile(name, bytes, kLoaderProgramBytes, " Unable to create file ");
}
