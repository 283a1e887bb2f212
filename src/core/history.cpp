#include "core/history.h"

#include <stdint.h>

#include "core/palette.h"
#include "kit/undo_ring.h"

namespace {

struct Step {
  Pal_table palette;  // work_pal after the step
  int16_t color;      // the selection the step was made with
  int16_t comp;
#ifndef PALEDIT_NO_DEFAULT_COLORS
  // The terminal's own text, background and cursor colours go with the palette.
  Pal_rec defaults[kDefaultColorCount];
#endif
};

// The step of now, to tell a change from a key that changed nothing.
Step shown;

// The step of work_pal and work_defaults.
Step Current(int color, int comp) {
  Step step;
  step.palette = work_pal;
  step.color = static_cast<int16_t>(color);
  step.comp = static_cast<int16_t>(comp);
#ifndef PALEDIT_NO_DEFAULT_COLORS
  for (int i = 0; i < kDefaultColorCount; ++i) step.defaults[i] = work_defaults[i];
#endif
  return step;
}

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

bool SameSteps(const Step& a, const Step& b) {
  if (!SamePalette(a.palette, b.palette)) return false;
#ifndef PALEDIT_NO_DEFAULT_COLORS
  for (int i = 0; i < kDefaultColorCount; ++i) {
    const Pal_rec &x = a.defaults[i], &y = b.defaults[i];
    if (x.r != y.r || x.g != y.g || x.b != y.b) return false;
  }
#endif
  return true;
}

void Show(const Step& step) {
  ApplyTable(step.palette);
#ifndef PALEDIT_NO_DEFAULT_COLORS
  for (int i = 0; i < kDefaultColorCount; ++i) work_defaults[i] = step.defaults[i];
  ApplyDefaults();
#endif
  shown = step;
}

}  // namespace

void StartHistory() {
  UndoRingStart(sizeof(Step));
  Step start = Current(0, 0);
  UndoRingPush(&start);
  shown = start;
}

void TakeFoundPalette(uint16_t found, uint16_t taken) {
  Step step;
  for (int index = UndoRingCount(); index-- > 0;) {
    UndoRing(index, &step, false);
    TakeStartColors(&step.palette, index == 0 ? found : taken);
    UndoRing(index, &step, true);
  }
  TakeStartColors(&shown.palette, taken);
}

#ifndef PALEDIT_NO_DEFAULT_COLORS
void TakeFoundDefaults(uint16_t found) {
  Step step;
  for (int index = UndoRingCount(); index-- > 0;) {
    UndoRing(index, &step, false);
    for (int i = 0; i < kDefaultColorCount; ++i) {
      if (found >> i & 1) step.defaults[i] = start_defaults[i];
    }
    UndoRing(index, &step, true);
  }
  for (int i = 0; i < kDefaultColorCount; ++i) {
    if (found >> i & 1) shown.defaults[i] = start_defaults[i];
  }
}
#endif

void NoteChange(int color, int comp) {
  Step step = Current(color, comp);
  if (SameSteps(step, shown)) return;
  UndoRingPush(&step);
  shown = step;
}

bool UndoChange(int& color, int& comp) {
  Step undone;
  Step before;
  if (!UndoRingCurrent(&undone) || !UndoRingBack(&before)) return false;
  Show(before);
  color = undone.color;
  comp = undone.comp;
  return true;
}

bool RedoChange(int& color, int& comp) {
  Step redone;
  if (!UndoRingForward(&redone)) return false;
  Show(redone);
  color = redone.color;
  comp = redone.comp;
  return true;
}
