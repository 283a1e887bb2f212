// The two-page help window of the command keys (F1).
#pragma once

// Shows page 1, then page 2, each until a key is pressed, and closes the window. No key
// pressed while it is up reaches the main loop.
void ShowHelp();
