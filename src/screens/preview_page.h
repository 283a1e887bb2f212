// Alt-P: the palette on the everyday screens of a 16-colour terminal, with the editing keys.
#pragma once

// Shows the preview until Escape. color and comp are the selection, which the keys move;
// every change of the palette is an undo step, and Alt-U and Alt-E work here too.
void ShowPreviewPage(int& color, int& comp);
