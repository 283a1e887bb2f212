#include "core/history.h"

#include <stdint.h>

#include "core/palette.h"
#include "kit/undo_ring.h"

namespace {

struct Step {
  Pal_table palette;  // work_pal after the step
  int16_t color;      // the selection the step was made with
  int16_t comp;
};

// The palette of the current step, to tell a change from a key that changed nothing.
Pal_table shown_pal;

bool SamePalette(const Pal_table& a, const Pal_table& b) {
  for (int i = 0; i < 16; ++i) {
    if (a[i].dac_reg != b[i].dac_reg || a[i].r != b[i].r || a[i].g != b[i].g ||
        a[i].b != b[i].b) {
      return false;
    }
  }
  return true;
}

// start_pal's colours of `colors` (bit i for colour i) into `palette`.
void TakeStartColors(Pal_table* palette, uint16_t colors) {
  for (int i = 0; i < 16; ++i) {
    if (colors >> i & 1) (*palette)[i] = start_pal[i];
  }
}

void Show(const Pal_table& palette) {
  ApplyTable(palette);
  shown_pal = palette;
}

}  // namespace

void StartHistory() {
  UndoRingStart(sizeof(Step));
  Step start = {work_pal, 0, 0};
  UndoRingPush(&start);
  shown_pal = work_pal;
}

void TakeFoundPalette(uint16_t found, uint16_t taken) {
  Step step;
  for (int index = UndoRingCount(); index-- > 0;) {
    UndoRing(index, &step, false);
    TakeStartColors(&step.palette, index == 0 ? found : taken);
    UndoRing(index, &step, true);
  }
  TakeStartColors(&shown_pal, taken);
}

void NoteChange(int color, int comp) {
  if (SamePalette(work_pal, shown_pal)) return;
  Step step = {work_pal, static_cast<int16_t>(color), static_cast<int16_t>(comp)};
  UndoRingPush(&step);
  shown_pal = work_pal;
}

bool UndoChange(int& color, int& comp) {
  Step undone;
  Step before;
  if (!UndoRingCurrent(&undone) || !UndoRingBack(&before)) return false;
  Show(before.palette);
  color = undone.color;
  comp = undone.comp;
  return true;
}

bool RedoChange(int& color, int& comp) {
  Step redone;
  if (!UndoRingForward(&redone)) return false;
  Show(redone.palette);
  color = redone.color;
  comp = redone.comp;
  return true;
}
