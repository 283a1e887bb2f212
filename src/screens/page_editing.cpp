#include "screens/page_editing.h"

#include "core/history.h"
#include "core/messages.h"
#include "core/palette.h"
#include "kit/keyboard.h"
#include "kit/palette_hardware.h"
#include "kit/scan_codes.h"
#include "kit/screen.h"
#include "kit/second_keys.h"
#include "kit/strings.h"
#include "screens/color_vision.h"

namespace {

constexpr uint8_t kStatus = 0x70;     // black on light grey
constexpr uint8_t kStatusLit = 0x0F;  // the selected component: white on black
// The status line, above the 25th row, which a terminal of 24 rows does not show.
constexpr int kStatusRow = 24;
constexpr int kFirstCompColumn = 20;  // each component " R 63 " in 7 columns from here
constexpr int kCompWidth = 7;

void DrawStatus(int color, int comp, Vision vision) {
  static const char* const kCompNames[3] = {" R ", " G ", " B "};
  FillAt(80, ' ', kStatusRow, 1, kStatus);
  WriteAt(ShortStr("Color ") + LongToStr(color) + " " + ColorName(color).text, kStatusRow, 2,
          kStatus);
  for (int c = 0; c < 3; ++c) {
    ShortStr text = ShortStr(kCompNames[c]) + PadRight(LongToStr(PalComponent(work_pal[color], c)), 3);
    WriteAt(text, kStatusRow, kFirstCompColumn + kCompWidth * c, c == comp ? kStatusLit : kStatus);
  }
  // The legend's room names a simulation while one is on, so that a changed picture is never
  // taken for a changed palette.
  static const char* const kLegends[4] = {
      "Del/Ins Up/Down Left/Right Alt-U/E Esc", "Protanopia view   Alt-D next  Esc",
      "Deuteranopia view Alt-D next  Esc", "Tritanopia view   Alt-D next  Esc"};
  int index = static_cast<int>(vision);
  WriteAt(kLegends[index], kStatusRow, 42, index == 0 ? kStatus : kStatusLit);
}

// One step of a component, wrapping 0..63 as the sliders do.
void Step(int color, int comp, int step) {
  int16_t& value = PalComponent(work_pal[color], comp);
  value = static_cast<int16_t>((value + step + 64) % 64);
}

void Edit(int& color, int& comp, uint8_t scan_code) {
  switch (scan_code) {
    case kLeft:
    case kRight:
      Step(color, comp, scan_code == kLeft ? 1 : -1);
      ApplyEntry(color);
      break;
    case kPgUp:
    case kPgDn:
      for (int c = 0; c < 3; ++c) Step(color, c, scan_code == kPgUp ? 1 : -1);
      ApplyEntry(color);
      break;
    case kUp:
    case kDown:
      comp = (comp + (scan_code == kDown ? 1 : 2)) % 3;
      break;
    case kDel:
    case kCtrlRight:
    case kIns:
    case kCtrlLeft:
      color = (color + (scan_code == kDel || scan_code == kCtrlRight ? 1 : 15)) % 16;
      break;
    case kAltU:
    case kAltE:
      if (!(scan_code == kAltU ? UndoChange(color, comp) : RedoChange(color, comp))) Beep(1);
      break;
    default:
      break;
  }
}

// The key the mouse stands for, or 0; kEscapeChar for the right button.
uint8_t MouseKey(const MouseEvent& mouse, int& color, int& comp, PageClick click) {
  if (mouse.what == MouseDid::kWheelUp) return kLeft;
  if (mouse.what == MouseDid::kWheelDown) return kRight;
  if (mouse.what != MouseDid::kPress && mouse.what != MouseDid::kDoubleClick) return 0;
  if (mouse.button == kMouseRight) return kEscapeChar;
  if (!IsLeftClick(mouse)) return 0;
  int on_comp = (mouse.column - kFirstCompColumn) / kCompWidth;
  if (mouse.row == kStatusRow && mouse.column >= kFirstCompColumn && on_comp < 3) {
    comp = on_comp;
  } else {
    click(mouse, color, comp);
  }
  return 0;
}

// The DAC back to work_pal, after a simulation.
void ShowPaletteAsItIs() {
  for (int i = 0; i < 16; ++i) ApplyEntry(i);
}

}  // namespace

void EditOnPage(int& color, int& comp, PageDraw draw, PageClick click, PageKey page_key) {
  Vision vision = Vision::kNormal;
  // Ctrl-C from a simulation leaves the palette as it is, not as a deficiency sees it.
  SetBreakHandler(ShowPaletteAsItIs);
  for (;;) {
    // What the screen shows, recomputed after every key: the edits and undo steps that came
    // before went to work_pal and to the DAC as they are.
    Pal_table shown;
    for (int i = 0; i < 16; ++i) {
      shown[i] = SeenWith(vision, work_pal[i]);
      if (vision != Vision::kNormal) SetDac(shown[i].dac_reg, shown[i].r, shown[i].g, shown[i].b);
    }
    if (draw != nullptr) draw(color, comp, shown);
    DrawStatus(color, comp, vision);
    MouseEvent mouse;
    uint8_t scan_code;
    if (click != nullptr && WaitForKeyOrMouse(&mouse)) {
      scan_code = MouseKey(mouse, color, comp, click);
      if (scan_code == kEscapeChar) break;
    } else {
      uint8_t key = GetKey();
      if (key == kEscapeChar) break;
      // u and e stand in for Alt-U and Alt-E here as on the main screen.
      scan_code = key == 0 ? GetKey() : key == '\t' ? static_cast<uint8_t>(kTab) : StandInFor(key);
      if (page_key != nullptr && page_key(key, scan_code, color, comp)) scan_code = 0;
    }
    if (scan_code == kAltD) {
      vision = NextVision(vision);
      if (vision == Vision::kNormal) ShowPaletteAsItIs();
    }
    Edit(color, comp, scan_code);
    NoteChange(color, comp);
  }
  // Off the page the palette shows as it is.
  if (vision != Vision::kNormal) ShowPaletteAsItIs();
  SetBreakHandler(nullptr);
}
