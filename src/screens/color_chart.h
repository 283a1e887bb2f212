// The chart of all 256 text attributes (Alt-C), sixteen to a page: one background per page,
// each line a sample in one attribute with its colour names and its value.
#pragma once

// Turns pages with any key, from background 0 to 15 and round again, until Escape closes
// the window. The keyboard is not flushed: each key typed ahead turns one page.
void ShowColorChart();
