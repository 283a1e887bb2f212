// CRITERR.COM: asks the disk-error handler in force what DOS should do about a write error
// on drive A:, and ends with its answer (3: fail the call).
#include <stdint.h>

#include "platform/platform.h"

int ProgramMain() {
  // AH: a write (bit 0), failing allowed (bit 3); AL: drive A:; DI: "drive not ready".
  uint16_t ax = 0x0900;
  asm volatile("int $0x24" : "+a"(ax) : "D"(static_cast<uint16_t>(0x0002)) : "cc", "memory");
  return ax & 0xFF;
}
