// Alt-I on Linux: the palette being edited installed for the terminal paledit runs in, by the
// code of palload --install, and what that changed shown in a window over the full screen.
#pragma once

namespace paledit {

// Makes Alt-I install from now on; until then (and in the DOS program) it says it cannot.
void OfferInstall();

}  // namespace paledit
