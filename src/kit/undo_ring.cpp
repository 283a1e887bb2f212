#include "kit/undo_ring.h"

#include "platform/platform.h"

namespace {

platform::FarBlock ring = platform::kNoFarBlock;
uint16_t record_size;
int oldest;   // the ring slot of the oldest record
int count;    // records kept
int current;  // the current record, counted from the oldest

uint16_t Offset(int index) {
  return static_cast<uint16_t>((oldest + index) % kUndoRecords * record_size);
}

}  // namespace

bool UndoRingStart(uint16_t record_bytes) {
  // Reserved once: a block stays reserved until the program ends.
  if (ring == platform::kNoFarBlock) {
    ring = platform::ReserveFarBlock(static_cast<uint16_t>(kUndoRecords * record_bytes));
  }
  record_size = record_bytes;
  oldest = 0;
  count = 0;
  current = 0;
  return ring != platform::kNoFarBlock;
}

void UndoRingPush(const void* record) {
  if (ring == platform::kNoFarBlock) return;
  if (count > 0) count = current + 1;
  if (count == kUndoRecords) {
    oldest = (oldest + 1) % kUndoRecords;
    --count;
  }
  platform::CopyToFar(ring, Offset(count), record, record_size);
  current = count++;
}

bool UndoRingCurrent(void* record) {
  if (count == 0) return false;
  platform::CopyFromFar(ring, Offset(current), record, record_size);
  return true;
}

bool UndoRingBack(void* record) {
  if (current == 0) return false;
  --current;
  return UndoRingCurrent(record);
}

bool UndoRingForward(void* record) {
  if (current + 1 >= count) return false;
  ++current;
  return UndoRingCurrent(record);
}

int UndoRingCount() { return count; }

void UndoRing(int index, void* record, bool write) {
  if (write) {
    platform::CopyToFar(ring, Offset(index), record, record_size);
  } else {
    platform::CopyFromFar(ring, Offset(index), record, record_size);
  }
}
