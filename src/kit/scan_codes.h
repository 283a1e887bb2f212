// The scan codes that the keyboard BIOS reports for the extended keys the program knows (the
// second GetKey after a 0). Alt with a letter is the scan code of that letter's key.
#pragma once

#include <stdint.h>

enum ScanCode : uint8_t {
  kTab = 0x0F,  // Tab itself (character 9) and Shift-Tab (character 0)
  kAltW = 0x11,
  kAltA = 0x1E,
  kAltE = 0x12,
  kAltR = 0x13,
  kAltU = 0x16,
  kAltI = 0x17,
  kAltP = 0x19,
  kAltS = 0x1F,
  kAltD = 0x20,
  kAltG = 0x22,
  kAltH = 0x23,
  kAltJ = 0x24,
  kAltK = 0x25,
  kAltL = 0x26,
  kAltX = 0x2D,
  kAltO = 0x18,
  kAltC = 0x2E,
  kAltV = 0x2F,
  kF1 = 0x3B,
  kF2 = 0x3C,
  kF3 = 0x3D,
  kF4 = 0x3E,
  kF5 = 0x3F,
  kF6 = 0x40,
  kF7 = 0x41,
  kF8 = 0x42,
  kF9 = 0x43,
  kF10 = 0x44,
  kHome = 0x47,
  kUp = 0x48,
  kPgUp = 0x49,
  kLeft = 0x4B,
  kRight = 0x4D,
  kEnd = 0x4F,
  kDown = 0x50,
  kPgDn = 0x51,
  kIns = 0x52,
  kDel = 0x53,
  kCtrlLeft = 0x73,
  kCtrlRight = 0x74,
};
