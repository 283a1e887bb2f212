#include "screens/preview_page.h"

#include <stdint.h>

#include "core/messages.h"
#include "kit/far_data.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/windows.h"
#include "screens/page_editing.h"

namespace {

// How 16-colour programs use the colours: a file manager's panels on blue with cyan frames
// and yellow headings, ls's blue directories and green programs, a diff's red and green, a
// compiler's bright warnings and errors, a shell prompt in green and blue.
constexpr uint8_t kPanel = 0x1B;      // light cyan on blue: frames and files
constexpr uint8_t kHeading = 0x1E;    // yellow on blue
constexpr uint8_t kFolder = 0x1F;     // white on blue
constexpr uint8_t kProgram = 0x1A;    // light green on blue
constexpr uint8_t kCursorBar = 0x30;  // black on cyan: the file manager's bars
constexpr uint8_t kKeyNumber = 0x07;
constexpr uint8_t kShell = 0x07;      // light grey on black
constexpr uint8_t kUser = 0x0A;       // light green
constexpr uint8_t kPath = 0x09;       // light blue
constexpr uint8_t kExecutable = 0x0A; // light green
constexpr uint8_t kLink = 0x0B;       // light cyan
constexpr uint8_t kArchive = 0x0C;    // light red
constexpr uint8_t kBold = 0x0F;       // white
constexpr uint8_t kHunk = 0x03;       // cyan
constexpr uint8_t kRemoved = 0x04;    // red
constexpr uint8_t kAdded = 0x02;      // green
constexpr uint8_t kWarning = 0x0D;    // light magenta

// Out of the DOS program's segment, each piece read when it is drawn.
struct Piece {
  uint8_t row, column, attr;
  char text[65];
};

PALEDIT_FAR_DATA const Piece kPieces[] = {
    {1, 3, kCursorBar, "Left     File     Command     Options     Right"},
    {2, 15, kCursorBar, " ~/palettes "},
    {2, 55, kPanel, " ~/palettes/dos "},
    {3, 3, kHeading, "Name"},
    {3, 32, kHeading, "Size"},
    {3, 43, kHeading, "Name"},
    {3, 72, kHeading, "Size"},
    {4, 3, kFolder, "/.."},
    {4, 29, kFolder, "UP--DIR"},
    {5, 3, kFolder, "/dos"},
    {5, 32, kFolder, "4096"},
    {6, 3, kFolder, "/themes"},
    {6, 32, kFolder, "4096"},
    {7, 3, kProgram, "*paledit"},
    {7, 30, kProgram, "184320"},
    {8, 3, kCursorBar, " harbour.pal"},
    {8, 34, kCursorBar, "48"},
    {9, 3, kPanel, " sunrise.pal"},
    {9, 34, kPanel, "48"},
    {4, 43, kFolder, "/.."},
    {4, 69, kFolder, "UP--DIR"},
    {5, 43, kProgram, "*HARBOUR.COM"},
    {5, 73, kProgram, "353"},
    {6, 43, kProgram, "*PALEDIT.COM"},
    {6, 71, kProgram, "36012"},
    {7, 43, kPanel, " HARBOUR.PAS"},
    {7, 73, kPanel, "985"},
    {8, 43, kPanel, " HARBOUR.PAL"},
    {8, 74, kPanel, "48"},
    {11, 3, kPanel, "harbour.pal: 16 colors, 48 bytes"},
    {11, 43, kPanel, "5 files, 37446 bytes"},
    {14, 1, kUser, "ada@studio"},
    {14, 11, kShell, ":"},
    {14, 12, kPath, "~/palettes"},
    {14, 22, kShell, "$ ls --color"},
    {15, 1, kPath, "dos"},
    {15, 7, kPath, "themes"},
    {15, 16, kExecutable, "paledit"},
    {15, 26, kShell, "harbour.pal"},
    {15, 40, kShell, "sunrise.pal"},
    {15, 54, kLink, "latest.pal"},
    {15, 67, kArchive, "old.tar.gz"},
    {16, 1, kUser, "ada@studio"},
    {16, 11, kShell, ":"},
    {16, 12, kPath, "~/palettes"},
    {16, 22, kShell, "$ git diff notes.txt"},
    {17, 1, kBold, "diff --git a/notes.txt b/notes.txt"},
    {18, 1, kHunk, "@@ -3,2 +3,2 @@"},
    {18, 16, kShell, " Harbour, the night palette"},
    {19, 1, kRemoved, "-Blue 1 is too dark: the panels cannot be read after dusk."},
    {20, 1, kAdded, "+Blue 1 is lifted to 0 0 48, and the panels read well at night."},
    {21, 1, kUser, "ada@studio"},
    {21, 11, kShell, ":"},
    {21, 12, kPath, "~/palettes"},
    {21, 22, kShell, "$ cc -Wall -o glow glow.c"},
    {22, 1, kBold, "glow.c:12:9: "},
    {22, 14, kWarning, "warning: "},
    {22, 23, kShell, "unused variable 'dusk' [-Wunused-variable]"},
    {23, 1, kBold, "glow.c:30:5: "},
    {23, 14, kArchive, "error: "},
    {23, 21, kShell, "expected ';' before 'return'"},
};

// The file manager's key bar: each number in the terminal's grey, its word on a bar.
const char* const kKeyWords[10] = {"Help", "Menu", "View", "Edit", "Copy",
                                   "RenMov", "Mkdir", "Delete", "PullDn", "Quit"};

// Covers 40 columns from left on, so panels at 1 and 41 fill the 80-column screen. The blanks go
// first, because the frame and the divider are written over them.
void DrawPanel(int left) {
  for (int row = 2; row <= 12; ++row) FillAt(40, ' ', row, left, kPanel);
  DrawBox(left, 2, left + 39, 12, kPanel, double_line_frame);
  FillAt(1, '\xC7', 10, left, kPanel);  // ╟
  // 38 is the panel's width less the two joints: with left at 41 the line runs from 42 to 79.
  FillAt(38, '\xC4', 10, left + 1, kPanel);
  FillAt(1, '\xB6', 10, left + 39, kPanel);  // ╢
}

void DrawPreview() {
  FillAt(80, ' ', 1, 1, kCursorBar);
  DrawPanel(1);
  DrawPanel(41);
  FillAt(38, ' ', 8, 2, kCursorBar);
  for (int key = 0; key < 10; ++key) {
    int column = 1 + 8 * key;
    WriteAt(LongToStr(key + 1), 13, column, kKeyNumber);
    WriteAt(PadRight(kKeyWords[key], key == 9 ? 6 : 7), 13, column + (key == 9 ? 2 : 1),
            kCursorBar);
  }
  for (const Piece& far_piece : kPieces) {
    Piece piece;
    ReadFarData(&far_piece, &piece, sizeof piece);
    WriteAt(piece.text, piece.row, piece.column, piece.attr);
  }
}

}  // namespace

void ShowPreviewPage(int& color, int& comp) {
  WinHandle window;
  if (!WinOpen(window, 1, 1, 80, 25, false, true, true, kShell, kShell, kShell, "")) FatalExit();
  HideCursor();
  DrawPreview();
  EditOnPage(color, comp, nullptr, nullptr);
  WinClose(window);
}
