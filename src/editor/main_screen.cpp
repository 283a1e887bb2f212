#include "editor/main_screen.h"

#include "core/history.h"
#include "core/messages.h"
#include "core/palette.h"
#include "editor/color_value.h"
#include "editor/palette_commands.h"
#include "files/loader_program.h"
#include "files/palette_file.h"
#include "files/save_dialogs.h"
#include "files/source_text.h"
#include "files/theme_back.h"
#include "kit/far_data.h"
#include "kit/files.h"
#include "kit/keyboard.h"
#include "kit/mouse.h"
#include "kit/palette_hardware.h"
#include "kit/program.h"
#include "kit/scan_codes.h"
#include "kit/second_keys.h"
#include "kit/strings.h"
#include "screens/ascii_chart.h"
#include "screens/color_chart.h"
#include "screens/contrast_page.h"
#include "screens/help_screen.h"
#include "screens/oklch.h"
#include "screens/preview_page.h"

int cur_color;
int cur_comp;
int cur_row;
int marker_col;
int thumb_col[3];
ShortStr slider_bar;

namespace {

// Alt-L: the sliders give lightness, chroma and hue (OKLCH) in place of red, green and blue.
bool lch_sliders;

// White on the component's own colour marks the selected slider's label; black on light grey
// the selected one of lightness, chroma and hue.
const uint8_t comp_highlight[2][3] = {{0x4F, 0x2F, 0x1F}, {0x70, 0x70, 0x70}};
const char* const kCompLabels[2][3] = {{" R  ", " G  ", " B  "}, {" L  ", " C  ", " H  "}};

uint8_t Highlight(int component) { return comp_highlight[lch_sliders][component]; }

// Chroma at the slider's 63: a little more than the screen's most (0.32, of its purple).
constexpr int32_t kChromaTop = kOkOne * 33 / 100;

// Lightness, chroma and hue on the sliders' scale of 0..63; the hue's 64 steps go round.
int LchPosition(const Oklch& lch, int component) {
  if (component == 0) return static_cast<int>((lch.l * 63 + kOkOne / 2) / kOkOne);
  if (component == 2) return ((lch.h + 512) >> 10) & 63;
  int position = static_cast<int>((lch.c * 63 + kChromaTop / 2) / kChromaTop);
  return position > 63 ? 63 : position;
}

void SetLchPosition(Oklch& lch, int component, int position) {
  if (component == 0) lch.l = position * kOkOne / 63;
  if (component == 1) lch.c = position * kChromaTop / 63;
  if (component == 2) lch.h = static_cast<uint16_t>(position << 10);
}

bool SameColor(const Pal_rec& a, const Pal_rec& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// While the sliders move one colour, the lightness, chroma and hue they were set to (the
// chroma as much as the screen has), so that rounding to the levels does not carry the other
// two away step by step; and the colour that gave.
Oklch lch_set;
Pal_rec lch_made;
int lch_color = -1;

Oklch SelectedLch() {
  const Pal_rec& entry = SelectedEntry(cur_color);
  return lch_color == cur_color && SameColor(entry, lch_made) ? lch_set : OklchOf(entry);
}

void SetSelectedLch(Oklch lch) {
  SetOklch(SelectedEntry(cur_color), lch);
  lch.c = ChromaWithin(lch.l, lch.h, lch.c);
  lch_set = lch;
  lch_made = SelectedEntry(cur_color);
  lch_color = cur_color;
}

// What a slider shows of the selected colour.
int SliderValue(int component) {
  return lch_sliders ? LchPosition(SelectedLch(), component)
                     : PalComponent(SelectedEntry(cur_color), component);
}

constexpr int kFirstSliderRow = 16;
constexpr int kSliderColumn = 8;    // the bar spans columns 8..71
constexpr int kThumbZeroColumn = 71;  // value 0; larger values lie further left
constexpr int kValueColumn = 73;
constexpr int kFirstMarkerColumn = 8;

const char* const kShade = "\xB2";   // ▓
const char* const kBlock = "\xDB";   // █
const char* const kMarker = "\xC4\xC4\xC4\xC4";  // ────
const char* const kBlocks = "\xDB\xDB\xDB\xDB";  // ████
constexpr uint8_t kThumbAttr = 0xFF;  // white on white: bright background, blinking off
constexpr uint8_t kBarAttr = 0x08;
constexpr uint8_t kMarkerAttr = 0x0F;
constexpr uint8_t kTextAttr = 0x07;

int SliderRow(int component) { return kFirstSliderRow + 2 * component; }

void DrawSliderBars() {
  for (int component = 0; component < 3; ++component) {
    WriteAt(slider_bar, SliderRow(component), kSliderColumn, kBarAttr);
  }
}

void DrawColorBar() {
  for (int i = 0; i < 16; ++i) {
    for (int row = 4; row <= 6; ++row) WriteAt(kBlocks, row, 8 + 4 * i, static_cast<uint8_t>(i));
  }
  WriteAt(kMarker, 3, kFirstMarkerColumn, kMarkerAttr);
  WriteAt(kMarker, 7, kFirstMarkerColumn, kMarkerAttr);
}

void DrawThumbs() {
  int values[3];
  for (int component = 0; component < 3; ++component) {
    values[component] = SliderValue(component);
    thumb_col[component] = kThumbZeroColumn - values[component];
  }
  for (int component = 0; component < 3; ++component) {
    WriteAt(kBlock, SliderRow(component), thumb_col[component], kThumbAttr);
  }
  for (int component = 0; component < 3; ++component) {
    ShortStr text = LongToStr(values[component]) + " ";
    text.Truncate(3);
    WriteAt(text, SliderRow(component), kValueColumn, kTextAttr);
  }
}

// Inside a legend text, 01h switches to the key-name attribute and 02h to the label's.
// Kept out of the DOS program's segment, each in a record of one size.
struct LegendText {
  uint8_t row, column;
  char text[40];
};
PALEDIT_FAR_DATA const LegendText kLegend[] = {
    {23, 5,
     "\x01"
     "F1"
     "\x02"
     "Help"
     "\x01"
     "  F2"
     "\x02"
     "Save"},
    {23, 20,
     "\x01"
     " F3"
     "\x02"
     ".COM"
     "\x01"
     "  F4"
     "\x02"
     "Load"},
    {23, 35,
     "\x01"
     "  F5"
     "\x02"
     "Reset"},
    {23, 44,
     "\x01"
     "  F6"
     "\x02"
     "ResetALL"},
    {23, 56,
     "\x01"
     "  F7"
     "\x02"
     "Default"},
    {23, 67,
     "\x01"
     "  F10"
     "\x02"
     "QUIT"},
    {24, 7,
     "\x01"
     "F8"
     "\x02"
     " Select palettes"
     "\x01"
     "  F9"
     "\x02"
     " ASCII Chart"},
    {24, 43,
     "\x01"
     "AltC"
     "\x02"
     " Color Chart"
     "\x01"
     "  AltS"
     "\x02"
     " Save Code"},
};
const uint8_t kLegendAttrs[2][4] = {
    {0x07, 0x0B, 0x8F, 0x0F},  // key names light cyan, labels white on dark grey
    {0x07, 0x0A, 0x07, 0x0F},  // key names light green, labels light grey
};

// The key a legend entry names: "F1".."F10", "AltC" or "AltS".
uint8_t KeyNamed(const char* name) {
  if (name[0] == 'A') return name[3] == 'C' ? kAltC : kAltS;
  int number = 0;
  for (const char* digit = name + 1; *digit >= '0' && *digit <= '9'; ++digit) {
    number = number * 10 + (*digit - '0');
  }
  return static_cast<uint8_t>(kF1 + number - 1);
}

// Where the terminal keeps a key for itself, the legend names its second key instead, in the
// key name's own cells: the labels stay where they are, and so do the cells a click runs.
void DrawKeyLegend() {
  for (const LegendText& far_piece : kLegend) {
    LegendText piece;
    ReadFarData(&far_piece, &piece, sizeof piece);
    char* text = piece.text;
    int length = 0;
    while (text[length] != '\0') ++length;
    for (int at = 0; at < length; ++at) {
      if (text[at] != '\x01') continue;
      int name = at + 1;
      while (text[name] == ' ') ++name;
      int end = name;
      while (text[end] != '\x02') ++end;
      uint8_t key = KeyNamed(text + name);
      if (KeyArrives(key)) continue;
      for (int i = name; i < end - 1; ++i) text[i] = ' ';
      text[end - 1] = StandInOf(key);
    }
    FlexAt(text, piece.row, piece.column, kLegendAttrs[piece.row - 23]);
  }
}

// Among the 16, or among the terminal's own three that are known, whichever the selection is in.
void MoveMarkers(int step) {
#ifndef PALEDIT_NO_DEFAULT_COLORS
  if (IsDefaultColor(cur_color)) {
    int which = cur_color - kFirstDefaultColor;
    do {
      which = (which + step + kDefaultColorCount) % kDefaultColorCount;
    } while (!default_known[which]);
    return ShowSelection(kFirstDefaultColor + which, cur_comp);
  }
#endif
  ShowSelection((cur_color + step + 16) % 16, cur_comp);
}

void SelectComponent(int step) {
  SetAttrAt(3, cur_row, 4, kTextAttr);
  cur_comp = (cur_comp + step + 3) % 3;
  cur_row += 2 * step;
  if (cur_row < SliderRow(0)) cur_row = SliderRow(2);
  if (cur_row > SliderRow(2)) cur_row = SliderRow(0);
  SetAttrAt(3, cur_row, 4, Highlight(cur_comp));
}

void DrawSliderLabels() {
  for (int component = 0; component < 3; ++component) {
    WriteAt(kCompLabels[lch_sliders][component], SliderRow(component), 4, kTextAttr);
  }
  SetAttrAt(3, cur_row, 4, Highlight(cur_comp));
}

// --- The terminal's own text, background and cursor colours -----------------------------
//
// A row of their own below the sliders, each a label and a swatch that shows the colour
// itself: the text colour as blocks, the background as blanks, the cursor standing in its
// swatch. Only a terminal has them; the row is drawn where it knows one of them at least.
constexpr int kDefaultsRow = 22;
constexpr int kDefaultLabelColumn[3] = {8, 22, 42};
constexpr int kSwatchColumn[3] = {13, 33, 49};  // after each label and a blank
constexpr int kSwatchWidth = 7;                 // "unknown"
constexpr uint8_t kDefaultLabelLit = 0x70;      // black on light grey, as the lit L, C or H
constexpr uint8_t kUnknownAttr = 0x08;

#ifndef PALEDIT_NO_DEFAULT_COLORS
bool AnyDefaultKnown() {
  for (int i = 0; i < kDefaultColorCount; ++i) {
    if (default_known[i]) return true;
  }
  return false;
}

// The row, drawn again after every key: a window over it takes the swatches' own colours.
void DrawDefaultColors() {
  if (!AnyDefaultKnown()) return;
  for (int which = 0; which < kDefaultColorCount; ++which) {
    uint8_t label = cur_color == kFirstDefaultColor + which ? kDefaultLabelLit : kTextAttr;
    WriteAt(default_names[which], kDefaultsRow, kDefaultLabelColumn[which], label);
    int swatch = kSwatchColumn[which];
    if (!default_known[which]) {
      WriteAt("unknown", kDefaultsRow, swatch, kUnknownAttr);
      continue;
    }
    FillAt(kSwatchWidth, ' ', kDefaultsRow, swatch, kTextAttr);
    if (which == platform::kCursorColor) {
      // Its colour is seen only on the cursor, which the sample box shows while it is selected.
      ShortStr hex = "#";
      for (int component = 0; component < 3; ++component) {
        int six = PalComponent(work_defaults[which], component) & 63;
        hex += HexByte(static_cast<uint8_t>(six << 2 | six >> 4));  // as the terminal gets it
      }
      WriteAt(hex, kDefaultsRow, swatch, kTextAttr);
      continue;
    }
    // The text as letters on the terminal's own background, which shows it whatever the
    // screen around it (black text is lost on the main screen's black as a block).
    WriteAt(which == platform::kTextColor ? " Aa " : "    ", kDefaultsRow, swatch, kTextAttr);
    ShowDefaultColorAt(which, kDefaultsRow, swatch, 4);
  }
}

// The sample box of one of them: the terminal's own text on its own background, and its
// cursor after a prompt.
void DrawDefaultSample(int which) {
  for (int row = 10; row <= 13; ++row) FillAt(60, ' ', row, 10, kTextAttr);
  WriteAt("The terminal's own text on its own background", 11, 12, kTextAttr);
  WriteAt("$", 12, 12, kTextAttr);
  for (int row = 10; row <= 13; ++row) ShowDefaultColorAt(platform::kTextColor, row, 10, 60);
  if (which == platform::kCursorColor) ShowDefaultColorAt(platform::kCursorColor, 12, 14, 1);
  FillAt(26, ' ', 8, 31, kTextAttr);
  WriteAt(ShortStr("Color (") + default_names[which] + ") ", 8, 31, kTextAttr);
}

// Alt-O: from the 16 to the terminal's background (or the first of the three it knows), and
// back to the colour of the 16 it came from. A terminal that said none of them: a short tone.
int color_before_defaults;

void SwitchToDefaultColors() {
  if (IsDefaultColor(cur_color)) return ShowSelection(color_before_defaults, cur_comp);
  int which = platform::kBackgroundColor;
  for (int tries = 0; tries < kDefaultColorCount && !default_known[which]; ++tries) {
    which = (which + 1) % kDefaultColorCount;
  }
  if (!default_known[which]) return Beep(1);
  color_before_defaults = cur_color;
  ShowSelection(kFirstDefaultColor + which, cur_comp);
}

// The one of them at a cell of their row, or -1.
int DefaultColorAt(int row, int column) {
  if (row != kDefaultsRow || !AnyDefaultKnown()) return -1;
  for (int which = 0; which < kDefaultColorCount; ++which) {
    if (column >= kDefaultLabelColumn[which] && column < kSwatchColumn[which] + kSwatchWidth) {
      return which;
    }
  }
  return -1;
}
#endif

void ApplySelected() {
  ApplyEntry(cur_color);
  DrawSample(cur_color);
}

// Undo or redo: the palette as it was, shown with the colour and component the step was made
// with. Nothing to take back or give back is told by a short tone alone.
void StepHistory(bool back) {
  int color;
  int comp;
  if (back ? UndoChange(color, comp) : RedoChange(color, comp)) {
    ShowSelection(color, comp);
  } else {
    Beep(1);
  }
}

// The preview and the contrast page move the selection with their own keys; the main screen
// then shows where it went.
void ShowEditingPage(void (*page)(int& color, int& comp)) {
  // The pages edit the 16; from the terminal's own colours they start at colour 0.
  int color = IsDefaultColor(cur_color) ? 0 : cur_color;
  int comp = cur_comp;
  page(color, comp);
  ShowSelection(color == 0 && IsDefaultColor(cur_color) ? cur_color : color, comp);
}

[[noreturn]] void Quit() {
  NormalCursor();
  ClearWindow();
  SetBlinkMode(1);
  // The palette stays as edited, as it would on the VGA.
  ExitProgram(0);
}

// Moves a slider's thumb to `value` and shows the value beside it; the hardware is left alone.
// Lightness, chroma or hue set so gives the nearest colour the screen shows, which all three
// sliders then show.
void PlaceThumb(int component, int value) {
  if (lch_sliders) {
    Oklch lch = SelectedLch();
    SetLchPosition(lch, component, value);
    SetSelectedLch(lch);
    RefreshSliders();
    return;
  }
  int row = SliderRow(component);
  WriteAt(kShade, row, thumb_col[component], kBarAttr);
  PalComponent(SelectedEntry(cur_color), component) = static_cast<int16_t>(value);
  thumb_col[component] = kThumbZeroColumn - value;
  WriteAt(kBlock, row, thumb_col[component], kThumbAttr);
  WriteAt(LongToStr(value) + " ", row, kValueColumn, kTextAttr);
}

void Dispatch(uint8_t scan_code) {
  switch (scan_code) {
    case kLeft:
      StepComponent(cur_comp, true);
      ApplySelected();
      break;
    case kRight:
      StepComponent(cur_comp, false);
      ApplySelected();
      break;
    case kPgUp:
    case kPgDn:
      // The intensity: all three of red, green and blue, or the lightness.
      for (int component = 0; component < (lch_sliders ? 1 : 3); ++component) {
        StepComponent(component, scan_code == kPgUp);
      }
      ApplySelected();
      break;
    case kAltL:
      lch_sliders = !lch_sliders;
      DrawSliderLabels();
      RefreshSliders();
      break;
    case kUp:
      SelectComponent(-1);
      break;
    case kDown:
      SelectComponent(+1);
      break;
    case kIns:
    case kCtrlLeft:
      PrevColor();
      break;
    case kDel:
    case kCtrlRight:
      NextColor();
      break;
#ifndef PALEDIT_NO_DEFAULT_COLORS
    case kAltO:
      SwitchToDefaultColors();
      break;
#endif
    case kF1:
    case kAltH:  // for terminals that keep F1 for themselves
      ShowHelp();
      break;
    case kF9:
      ShowAsciiChart();
      break;
    case kAltC:
      ShowColorChart();
      break;
    case kF2:
      if (SaveNameDialog(".PAL")) WritePaletteFile(file_name);
      break;
    case kF3:
      if (SaveNameDialog(".COM")) WriteLoaderProgram(file_name);
      break;
    case kAltS:
      if (SaveNameDialog(".PAS")) WriteSourceText(file_name);
      break;
    case kAltW:
      WriteThemeBack();
      break;
    case kAltI:
      InstallPalette();
      break;
    case kF4:
      if (LoadPicker(file_name) && ReadPaletteFile(file_name)) RefreshSliders();
      break;
    case kF5:
      ResetColor(cur_color);
      RefreshSliders();
      break;
    case kF6:
      ResetAll();
      RefreshSliders();
      break;
    case kF7:
      DefaultPalette();
      RefreshSliders();
      break;
    case kF8:
      SelectPalette();
      break;
    case kAltR:
      RandomColors();
      RefreshSliders();
      break;
    case kAltG:
      ConvertToGray();
      break;
    case kAltJ:
      AdjustAll();
      break;
    case kAltK:
      ShowEditingPage(ShowContrastPage);
      break;
    case kAltP:
      ShowEditingPage(ShowPreviewPage);
      break;
    case kAltV:
      if (ColorValueDialog(cur_color)) {
        ApplySelected();
        RefreshSliders();
      }
      break;
    case kAltU:  // undo and redo on nano's keys
      StepHistory(true);
      break;
    case kAltE:
      StepHistory(false);
      break;
    case kF10:
    case kAltX:  // for terminals that keep F10 for their menu
      Quit();
    default:
      break;  // keys without a command are ignored, silently
  }
}

// --- The mouse: pointing at what the keys reach -------------------------------------------

constexpr int kColorBarTop = 4, kColorBarBottom = 6;
constexpr int kColorBarRight = kFirstMarkerColumn + 4 * 16 - 1;  // 16 blocks of 4 cells
int dragged_component = -1;  // the slider a left press took hold of, until a button is let go

// The slider on screen row `row`, or -1.
int SliderAt(int row) {
  for (int component = 0; component < 3; ++component) {
    if (SliderRow(component) == row) return component;
  }
  return -1;
}

void SelectColor(int color) { ShowSelection(color, cur_comp); }

// The thumb goes under the pointer, as near as the bar reaches.
void SetFromColumn(int component, int column) {
  if (column < kSliderColumn) column = kSliderColumn;
  if (column > kThumbZeroColumn) column = kThumbZeroColumn;
  SelectComponent(component - cur_comp);
  PlaceThumb(component, kThumbZeroColumn - column);
  ApplySelected();
}

// The key of the legend entry at a cell, or 0. An entry runs from its key name to the end of
// its label; the blanks before the name belong to none.
uint8_t LegendKeyAt(int row, int column) {
  for (const LegendText& far_piece : kLegend) {
    LegendText piece;
    ReadFarData(&far_piece, &piece, sizeof piece);
    if (piece.row != row) continue;
    int at = piece.column;
    uint8_t key = 0;
    for (const char* c = piece.text; *c != '\0'; ++c) {
      if (*c == '\x01') {
        key = 0;
        for (; c[1] == ' '; ++c) {
          if (at++ == column) return 0;
        }
        key = KeyNamed(c + 1);
      } else if (*c != '\x02') {
        if (at++ == column) return key;
      }
    }
  }
  return 0;
}

// True while a slider is held, from the left press on it until a button is let go.
bool MouseOnMainScreen(const MouseEvent& mouse) {
  int component = SliderAt(mouse.row);
  switch (mouse.what) {
    case MouseDid::kRelease:
      // The value where the button was let go, though the terminal reported no motion on the
      // way there (one that knows only presses and releases, or drops motion when busy).
      if (dragged_component >= 0) SetFromColumn(dragged_component, mouse.column);
      dragged_component = -1;
      return false;
    case MouseDid::kDrag:
      if (dragged_component >= 0) SetFromColumn(dragged_component, mouse.column);
      return dragged_component >= 0;
    case MouseDid::kWheelUp:
    case MouseDid::kWheelDown:
      // As Left and Right step it; the slider under the pointer becomes the selected one.
      if (component < 0) return false;
      SelectComponent(component - cur_comp);
      StepComponent(component, mouse.what == MouseDid::kWheelUp);
      ApplySelected();
      return false;
    case MouseDid::kPress:
    case MouseDid::kDoubleClick:
      break;
  }
  if (!IsLeftClick(mouse)) return false;
  if (component >= 0 && mouse.column >= kSliderColumn && mouse.column <= kThumbZeroColumn) {
    dragged_component = component;
    SetFromColumn(component, mouse.column);
  } else if (component >= 0) {
    SelectComponent(component - cur_comp);
  } else if (MouseWithin(mouse, kFirstMarkerColumn, kColorBarTop, kColorBarRight,
                         kColorBarBottom)) {
    SelectColor((mouse.column - kFirstMarkerColumn) / 4);
#ifndef PALEDIT_NO_DEFAULT_COLORS
  } else if (int which = DefaultColorAt(mouse.row, mouse.column); which >= 0) {
    if (!IsDefaultColor(cur_color)) color_before_defaults = cur_color;
    if (default_known[which]) SelectColor(kFirstDefaultColor + which);
#endif
  } else if (uint8_t key = LegendKeyAt(mouse.row, mouse.column)) {
    Dispatch(key);
  }
  return dragged_component >= 0;
}

// A terminal that reported its colours only after the first picture: they are the palette
// found at start for every colour not edited yet, and the sliders show them, at once where the
// main screen is waiting for its key, or once it is back.
bool main_screen_waiting = false;
bool sliders_stale = false;
// Colours that come before the editor has started are in the registers that it captures.
bool editor_started = false;

#ifndef PALEDIT_NO_DEFAULT_COLORS
// After every key: a window or page over them took the swatches' own colours.
void RedrawDefaultColors() {
  DrawDefaultColors();
  if (IsDefaultColor(cur_color)) DrawSample(cur_color);
}
#endif

}  // namespace

void StartPaletteArrived(uint16_t colors) {
  if (!editor_started) return;
  TakeFoundPalette(colors, RecapturePalette(colors));
#ifndef PALEDIT_NO_DEFAULT_COLORS
  // The terminal's own three, where its answers made them known: the row shows them.
  uint16_t defaults = RecaptureDefaults();
  if (defaults != 0) TakeFoundDefaults(defaults);
  if (defaults != 0 && main_screen_waiting) DrawDefaultColors();
#endif
  if (main_screen_waiting) {
    RefreshSliders();
  } else {
    sliders_stale = true;
  }
}

void StartEditor() {
  ClearWindow();
  HideCursor();
  EnableDefaultPaletteLoading();
  SetBlinkMode(0);
  FlushKeyboard();
  slider_bar = RepeatChar(kShade[0], 64);
  cur_color = 0;
  cur_comp = 0;
  cur_row = SliderRow(0);
  marker_col = kFirstMarkerColumn;
  dragged_component = -1;
#ifndef PALEDIT_NO_DEFAULT_COLORS
  color_before_defaults = 0;
#endif
  MoveCursor(1, 1);
  CapturePalette();

  CurrentAttr = 0x0F;
  WriteConsole(ShortStr("                TINTMASTERWORKS ") + "-" + " VGA Palette Utility  v" +
               "1.1" + "\r\n");
  DrawBox(1, 2, 79, 25, kTextAttr, single_line_frame);
  CurrentAttr = kTextAttr;
  DrawColorBar();
  lch_sliders = false;
  lch_color = -1;
  DrawSliderLabels();
  DrawSliderBars();
  DrawSample(cur_color);
  DrawThumbs();
  DrawKeyLegend();
#ifndef PALEDIT_NO_DEFAULT_COLORS
  DrawDefaultColors();
#endif
  FlushKeyboard();
  // After the flush: a key typed while the history's memory is reserved is kept.
  StartHistory();
  editor_started = true;
}

void LoadStartupFile() {
  if (StartupFile(file_name) && ReadPaletteFile(file_name)) RefreshSliders();
  // Like a load with F4, one step: an undo gives the palette found at start-up.
  NoteChange(cur_color, cur_comp);
}

void MainLoop() {
  for (;;) {
    if (sliders_stale) {
      sliders_stale = false;
      RefreshSliders();
    }
    MouseEvent mouse;
    main_screen_waiting = true;
    bool mouse_came = WaitForKeyOrMouse(&mouse);
    main_screen_waiting = false;
    if (mouse_came) {
      // A drag is one step, noted once its button is let go.
      if (!MouseOnMainScreen(mouse)) NoteChange(cur_color, cur_comp);
#ifndef PALEDIT_NO_DEFAULT_COLORS
      RedrawDefaultColors();
#endif
    } else {
      // An extended key's scan code follows its 0; a character may be a second key.
      uint8_t character = GetKey();
      uint8_t scan_code = character == 0 ? GetKey() : StandInFor(character);
      if (scan_code == 0) continue;
      Dispatch(scan_code);
      NoteChange(cur_color, cur_comp);
#ifndef PALEDIT_NO_DEFAULT_COLORS
      RedrawDefaultColors();
#endif
    }
  }
}

void RefreshSliders() {
  DrawSliderBars();
  DrawThumbs();
}

void DrawSample(int c) {
  DrawBox(8, 9, 71, 14, kTextAttr, single_line_frame);
#ifndef PALEDIT_NO_DEFAULT_COLORS
  if (IsDefaultColor(c)) return DrawDefaultSample(c - kFirstDefaultColor);
  FillAt(26, ' ', 8, 31, kTextAttr);
#endif
  for (int row = 10; row <= 13; ++row) FillAt(60, kBlock[0], row, 10, static_cast<uint8_t>(c));
  WriteAt(ShortStr("Color (") + LongToStr(cur_color) + ") " + ColorName(c).text + " ", 8, 31,
          kTextAttr);
}

void StepComponent(int component, bool up) {
  int step = up ? 1 : -1;
  if (!lch_sliders) {
    PlaceThumb(component, (PalComponent(SelectedEntry(cur_color), component) + step + 64) % 64);
    return;
  }
  // The next position that gives another colour: near black or grey several positions give
  // the same. Lightness and chroma stop at their ends; beyond the screen's colours chroma
  // comes back to the most there is, which may be the colour of now.
  const Pal_rec& entry = SelectedEntry(cur_color);
  Oklch lch = SelectedLch();
  int position = LchPosition(lch, component);
  for (int tries = 0; tries < 64; ++tries) {
    position += step;
    if (component < 2 && (position < 0 || position > 63)) break;
    Oklch moved = lch;
    SetLchPosition(moved, component, position & 63);
    Pal_rec color = entry;
    SetOklch(color, moved);
    if (!SameColor(color, entry)) {
      SetSelectedLch(moved);
      break;
    }
  }
  RefreshSliders();
}

void ShowSelection(int color, int comp) {
  WriteAt("    ", 3, marker_col, 0x00);
  WriteAt("    ", 7, marker_col, 0x00);
  cur_color = color;
  if (!IsDefaultColor(color)) {
    marker_col = kFirstMarkerColumn + 4 * color;
    WriteAt(kMarker, 3, marker_col, kMarkerAttr);
    WriteAt(kMarker, 7, marker_col, kMarkerAttr);
  }
#ifndef PALEDIT_NO_DEFAULT_COLORS
  DrawDefaultColors();
#endif
  SetAttrAt(3, cur_row, 4, kTextAttr);
  cur_comp = comp;
  cur_row = SliderRow(comp);
  SetAttrAt(3, cur_row, 4, Highlight(comp));
  DrawSample(cur_color);
  RefreshSliders();
}

void NextColor() { MoveMarkers(+1); }
void PrevColor() { MoveMarkers(-1); }
