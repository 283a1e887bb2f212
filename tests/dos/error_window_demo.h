// A message window over a full screen, built into ERRWIN.COM for DOSBox and run on the virtual
// PC as well: the window's save-under in screen memory, its tone and the wait for a key.
#pragma once

// Draws the screen, shows an error window until a key is pressed, closes it.
int ErrorWindowDemo();
// What ErrorWindowDemo returns: a code no other way out gives, so that the start-up's exit
// with ProgramMain's result shows.
constexpr int kErrorWindowDemoResult = 7;
