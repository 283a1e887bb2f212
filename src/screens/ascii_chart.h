// The chart of the 256 code-page-437 characters (F9): a page of the control characters 0..32
// with their key names and mnemonics, then four pages of the codes 33..255.
#pragma once

// Turns pages with any key, in an endless cycle, until Escape closes the window. The keyboard
// is not flushed: each key typed ahead turns one page.
void ShowAsciiChart();
