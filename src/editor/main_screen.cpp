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
#include "kit/files.h"
#include "kit/keyboard.h"
#include "kit/palette_hardware.h"
#include "kit/program.h"
#include "kit/scan_codes.h"
#include "kit/strings.h"
#include "screens/ascii_chart.h"
#include "screens/color_chart.h"
#include "screens/contrast_page.h"
#include "screens/help_screen.h"
#include "screens/preview_page.h"

int cur_color;
int cur_comp;
int cur_row;
int marker_col;
int thumb_col[3];
ShortStr slider_bar;

namespace {

// White on the component's own colour marks the selected slider's label.
const uint8_t comp_highlight[3] = {0x4F, 0x2F, 0x1F};
const char* const kCompLabels[3] = {" R  ", " G  ", " B  "};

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
  Pal_rec& entry = work_pal[cur_color];
  for (int component = 0; component < 3; ++component) {
    thumb_col[component] = kThumbZeroColumn - PalComponent(entry, component);
  }
  for (int component = 0; component < 3; ++component) {
    WriteAt(kBlock, SliderRow(component), thumb_col[component], kThumbAttr);
  }
  for (int component = 0; component < 3; ++component) {
    ShortStr text = LongToStr(PalComponent(entry, component)) + " ";
    text.Truncate(3);
    WriteAt(text, SliderRow(component), kValueColumn, kTextAttr);
  }
}

// Inside a legend text, 01h switches to the key-name attribute and 02h to the label's.
struct LegendText {
  int row, column;
  const char* text;
};
const LegendText kLegend[] = {
    {23, 5, "\x01" "F1" "\x02" "Help" "\x01" "  F2" "\x02" "Save"},
    {23, 20, "\x01" " F3" "\x02" ".COM" "\x01" "  F4" "\x02" "Load"},
    {23, 35, "\x01" "  F5" "\x02" "Reset"},
    {23, 44, "\x01" "  F6" "\x02" "ResetALL"},
    {23, 56, "\x01" "  F7" "\x02" "Default"},
    {23, 67, "\x01" "  F10" "\x02" "QUIT"},
    {24, 7, "\x01" "F8" "\x02" " Select palettes" "\x01" "  F9" "\x02" " ASCII Chart"},
    {24, 43, "\x01" "AltC" "\x02" " Color Chart" "\x01" "  AltS" "\x02" " Save Code"},
};
const uint8_t kLegendAttrs[2][4] = {
    {0x07, 0x0B, 0x8F, 0x0F},  // key names light cyan, labels white on dark grey
    {0x07, 0x0A, 0x07, 0x0F},  // key names light green, labels light grey
};

void DrawKeyLegend() {
  for (const LegendText& piece : kLegend) {
    FlexAt(piece.text, piece.row, piece.column, kLegendAttrs[piece.row - 23]);
  }
}

void MoveMarkers(int step) { ShowSelection((cur_color + step + 16) % 16, cur_comp); }

void SelectComponent(int step) {
  SetAttrAt(3, cur_row, 4, kTextAttr);
  cur_comp = (cur_comp + step + 3) % 3;
  cur_row += 2 * step;
  if (cur_row < SliderRow(0)) cur_row = SliderRow(2);
  if (cur_row > SliderRow(2)) cur_row = SliderRow(0);
  SetAttrAt(3, cur_row, 4, comp_highlight[cur_comp]);
}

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

// The preview moves the selection with its own keys; the main screen then shows where it went.
void ShowPreview() {
  int color = cur_color;
  int comp = cur_comp;
  ShowPreviewPage(color, comp);
  ShowSelection(color, comp);
}

[[noreturn]] void Quit() {
  NormalCursor();
  ClearWindow();
  SetBlinkMode(1);
  // The palette stays as edited, as it would on the VGA.
  ExitProgram(0);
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
      for (int component = 0; component < 3; ++component) {
        StepComponent(component, scan_code == kPgUp);
      }
      ApplySelected();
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
    case kAltK:
      ShowContrastPage();
      break;
    case kAltP:
      ShowPreview();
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

}  // namespace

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
  MoveCursor(1, 1);
  CapturePalette();

  CurrentAttr = 0x0F;
  WriteConsole(ShortStr("                TINTMASTERWORKS ") + "-" + " VGA Palette Utility  v" +
               "1.1" + "\r\n");
  DrawBox(1, 2, 79, 25, kTextAttr, single_line_frame);
  CurrentAttr = kTextAttr;
  DrawColorBar();
  for (int component = 0; component < 3; ++component) {
    WriteAt(kCompLabels[component], SliderRow(component), 4, kTextAttr);
  }
  SetAttrAt(3, SliderRow(0), 4, comp_highlight[0]);
  DrawSliderBars();
  DrawSample(cur_color);
  DrawThumbs();
  DrawKeyLegend();
  FlushKeyboard();
  // After the flush: a key typed while the history's memory is reserved is kept.
  StartHistory();
}

void LoadStartupFile() {
  if (StartupFile(file_name) && ReadPaletteFile(file_name)) RefreshSliders();
  // Like a load with F4, one step: an undo gives the palette found at start-up.
  NoteChange(cur_color, cur_comp);
}

void MainLoop() {
  for (;;) {
    // Ordinary characters have no command here; an extended key's scan code follows its 0.
    if (GetKey() == 0) {
      Dispatch(GetKey());
      NoteChange(cur_color, cur_comp);
    }
  }
}

void RefreshSliders() {
  DrawSliderBars();
  DrawThumbs();
}

void DrawSample(int c) {
  DrawBox(8, 9, 71, 14, kTextAttr, single_line_frame);
  for (int row = 10; row <= 13; ++row) FillAt(60, kBlock[0], row, 10, static_cast<uint8_t>(c));
  WriteAt(ShortStr("Color (") + LongToStr(cur_color) + ") " + color_names[c] + " ", 8, 31,
          kTextAttr);
}

void StepComponent(int component, bool up) {
  int row = SliderRow(component);
  int16_t& value = PalComponent(work_pal[cur_color], component);
  WriteAt(kShade, row, thumb_col[component], kBarAttr);
  if (up) {
    ++value;
    --thumb_col[component];
    if (value > 63) {
      value = 0;
      thumb_col[component] = kThumbZeroColumn;
    }
  } else {
    --value;
    ++thumb_col[component];
    if (value < 0) {
      value = 63;
      thumb_col[component] = kSliderColumn;
    }
  }
  WriteAt(kBlock, row, thumb_col[component], kThumbAttr);
  WriteAt(LongToStr(value) + " ", row, kValueColumn, kTextAttr);
}

void ShowSelection(int color, int comp) {
  WriteAt("    ", 3, marker_col, 0x00);
  WriteAt("    ", 7, marker_col, 0x00);
  cur_color = color;
  marker_col = kFirstMarkerColumn + 4 * color;
  WriteAt(kMarker, 3, marker_col, kMarkerAttr);
  WriteAt(kMarker, 7, marker_col, kMarkerAttr);
  SetAttrAt(3, cur_row, 4, kTextAttr);
  cur_comp = comp;
  cur_row = SliderRow(comp);
  SetAttrAt(3, cur_row, 4, comp_highlight[comp]);
  DrawSample(cur_color);
  RefreshSliders();
}

void NextColor() { MoveMarkers(+1); }
void PrevColor() { MoveMarkers(-1); }
