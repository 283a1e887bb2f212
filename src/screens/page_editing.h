// The main screen's editing keys on the pages that show the palette (the preview, the contrast
// page): the same keys on the same undo history, and a status line in place of the sliders.
// Alt-D there shows the page as eyes with a colour-vision deficiency see it.
#pragma once

#include <stdint.h>

#include "core/palette.h"
#include "kit/mouse.h"

// What a page draws of the selection before each key, from the colours the screen shows
// (work_pal, or as a simulated deficiency sees it); the status line is drawn after it.
using PageDraw = void (*)(int color, int comp, const Pal_table& shown);
// A left click on the page's own cells: may move the selection.
using PageClick = void (*)(const MouseEvent& mouse, int& color, int& comp);

// A key of the page's own, before the editing keys: `character` as typed, with its scan code
// (Tab is kTab with 9, Shift-Tab kTab with 0). True when the page took it.
using PageKey = bool (*)(uint8_t character, uint8_t scan_code, int& color, int& comp);

// Runs the page until Escape. color and comp are the selection, which the keys move; every
// change of the palette is an undo step. With `click`, the mouse works too: the right button
// leaves, the wheel steps the selected component as Left and Right do, a click on a component
// of the status line selects it, and the other left clicks go to `click`. Alt-D (or d) turns
// to the next of normal vision, protanopia, deuteranopia and tritanopia: while one is on, the
// DAC registers of the 16 colours hold the colours as seen with it and the status line names
// it, work_pal stays as it is, edits go to work_pal, and Escape gives the DAC work_pal back.
// `key`, where given, sees every key first.
void EditOnPage(int& color, int& comp, PageDraw draw, PageClick click, PageKey key = nullptr);
