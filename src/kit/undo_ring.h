// A history of fixed-size records for undo and redo, kept outside the program's segment. One
// record is current; the ring steps back to older ones and forward again to newer ones, and a
// new record drops those after the current one. When the ring is full the oldest goes.
#pragma once

#include <stdint.h>

constexpr int kUndoRecords = 128;  // the current record and 127 to step back to

// Empties the ring for records of `record_bytes`, the same size at every call (the memory is
// reserved at the first). False when its memory cannot be had; the ring then keeps nothing.
bool UndoRingStart(uint16_t record_bytes);
// `record` becomes the newest record and the current one.
void UndoRingPush(const void* record);
// Copies the current record; false when the ring is empty.
bool UndoRingCurrent(void* record);
// The record before (after) the current one becomes current and is copied; false, with
// nothing changed, when there is none.
bool UndoRingBack(void* record);
bool UndoRingForward(void* record);
// The records kept, and record `index` of them counted from the oldest, read or (`write`)
// rewritten in place: the palette found at start, arriving late, changes them all.
int UndoRingCount();
void UndoRing(int index, void* record, bool write);
