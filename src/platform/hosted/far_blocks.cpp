// Far blocks where memory is flat: each block is an allocation of its own, so that a copy past
// its end is caught by the sanitizers, numbered from 1 as reserved. Far data is where it
// stands.
#include <string.h>

#include <memory>
#include <vector>

#include "platform/platform.h"

namespace {

std::vector<std::unique_ptr<uint8_t[]>>& Blocks() {
  static std::vector<std::unique_ptr<uint8_t[]>> blocks;
  return blocks;
}

}  // namespace

namespace platform {

FarBlock ReserveFarBlock(uint16_t bytes) {
  Blocks().emplace_back(new uint8_t[bytes]());
  return static_cast<FarBlock>(Blocks().size());
}

void CopyToFar(FarBlock block, uint16_t offset, const void* bytes, uint16_t count) {
  memcpy(Blocks().at(block - 1).get() + offset, bytes, count);
}

void CopyFromFar(FarBlock block, uint16_t offset, void* bytes, uint16_t count) {
  memcpy(bytes, Blocks().at(block - 1).get() + offset, count);
}

void CopyFarData(const void* at, void* bytes, uint16_t count) { memcpy(bytes, at, count); }

}  // namespace platform
