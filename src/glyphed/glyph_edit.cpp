/*
 * Turns input events into editor commands and draws the set-mode screen: character set, glyph
 * window and palette. It also runs the dialogs for matrix size and font name. ReadCommand is the
 * common entry for input; for a mouse press it returns only kCmdMouse and leaves the cell in the
 * editor state, where the caller looks it up. Drawing goes to the current window, so the order of
 * MakeWindowCurrent calls matters throughout, and several routines deliberately leave a certain
 * window current for the next step.
 */
#include "glyphed/glyph_edit.h"

#include "foundation/text_search.h"
#include "glyphed/font_editor.h"
#include "glyphed/glyph_dialogs.h"
#include "glyphed/glyph_event.h"
#include "glyphed/glyph_window.h"

uint8_t ReadCommand(FontEditorState& ed) {
  InputEventRec ev = ReadEvent();
  if (ev.kind == kEventMouse) {
    ed.mouse_column = ev.column;
    ed.mouse_row = ev.row;
    return kCmdMouse;
  }
  // A character of 0 marks a key without one, such as an arrow or function key; only then is the
  // scan code looked at.
  if (ev.character != 0) {
    switch (ev.character) {
      case 0x1B: return kCmdEsc;
      case 0x09: return kCmdTab;
      case 0x0D: return kCmdEnter;
      case 0x20: return kCmdSpace;
      default: break;
    }
    // Relies on the five digit commands being consecutive: '3' gives kCmdDigit1 + 2.
    if (ev.character >= '1' && ev.character <= '5')
      return static_cast<uint8_t>(kCmdDigit1 + (ev.character - '1'));
    return kCmdOther;
  }
  switch (ev.code) {
    case 0x4B: return kCmdLeft;
    case 0x4D: return kCmdRight;
    case 0x48: return kCmdUp;
    case 0x50: return kCmdDown;
    case 0x47: return kCmdHome;
    case 0x4F: return kCmdEnd;
    case 0x49: return kCmdPgUp;
    case 0x51: return kCmdPgDn;
    case 0x53: return kCmdDel;
    case 0x2D: return kCmdAltX;
    case 0x2E: return kCmdAltC;
    case 0x21: return kCmdAltF;
    default: break;
  }
  // Scan codes 3Bh to 44h are F1 to F10, mapped to consecutive commands: 3Dh (F3) gives kCmdF1 +
  // 2.
  if (ev.code >= 0x3B && ev.code <= 0x44) return static_cast<uint8_t>(kCmdF1 + (ev.code - 0x3B));
  return kCmdOther;
}

// Needs a font header already in place, since the glyph window takes its size from the font. It
// must run before DrawCurrentGlyph, which uses both windows.
void OpenCharsetWindows(FontEditorState& ed) {
  ScreenUnitState& unit = ScreenUnit();
  unit.default_colours = 0x7F70;
  ed.CharsetWindow =
      OpenScreenWindow(7, 3, 69, 5, kWinFrame | kWinShadow | kWinCentredTitle, "Characterset");
  std::string rows[2];
  for (int y = 0; y < 2; ++y) {
    for (int i = 0; i < 32; ++i) {
      // The rows cover 20h to 3Fh and 41h to 60h, leaving out '@'. This must agree with
      // SelectedCharacter: x = 0, y = 1 gives 20h + 33 = 41h. The blank between characters is why
      // x moves in steps of two.
      int c = y == 0 ? 0x20 + i : 0x41 + i;
      if (i > 0) rows[y] += ' ';
      rows[y] += static_cast<char>(c == '&' ? 0x15 : c);
    }
    WriteScreenTextAt(2, y + 1, rows[y]);
  }
  unit.bar_colours = 0x4F70;
  unit.default_colours = 0x173E;
  int w = FontWidth(ed), h = FontHeight(ed);
  // Stays roughly centred as the font grows: a 5 by 3 font opens at column 33 with size 15 by 8.
  ed.EditWindow = OpenScreenWindow(35 - w / 2, 8, w + 10, h + 5, kWinFrame | kWinShadow, ed.FontName);
  // Cells put into this window appear only on an explicit refresh, so a glyph is shown in one go.
  ed.EditWindow->auto_refresh = false;
}

void DrawCurrentGlyph(FontEditorState& ed) {
  MakeWindowCurrent(ed.EditWindow);
  int w = FontWidth(ed), h = FontHeight(ed);
  uint32_t base = SelectedGlyphOffset(ed, ed.x, ed.y);
  // Cells are stored row by row: in a font 5 wide, r = 2 and k = 3 read offset 13 from the glyph's
  // base and land at column 7, row 4.
  for (int r = 0; r < h; ++r)
    for (int k = 0; k < w; ++k)
      PutCell(k + 4, r + 2, FontCellChar(ed.FontData[base + static_cast<uint32_t>(r * w + k)]));
  RefreshScreenWindow(ed.EditWindow);
  // The character set window is left current, whichever window was current before.
  MakeWindowCurrent(ed.CharsetWindow);
}

// With `open` the window is created and stays current; without it only the line of the current
// page is rewritten, and the previous window becomes current again. PaletteWindow must then
// already be open.
void ShowPalette(FontEditorState& ed, bool open) {
  if (open) {
    ScreenUnit().default_colours = 0x313F;
    ed.PaletteWindow =
        OpenScreenWindow(12, 20, 61, 4, kWinFrame | kWinShadow | kWinCentredTitle, "");
    // Only the line of key names gets these colours; the page line below uses the ones set
    // afterwards.
    ed.PaletteWindow->text_colours = 0x3031;
    WriteScreenTextAt(2, 0,
                      " ~1-5~ \xCD ~F1  F2  F3  F4  F5  F6  F7  F8  F9  F10 Spc Del ");
    ed.PaletteWindow->text_colours = 0x313F;
  }
  ScreenWindowRec* keep = CurrentScreenWindow();
  MakeWindowCurrent(ed.PaletteWindow);
  std::string line = "[";
  line += std::to_string(ed.PalettePage + 1);
  line += ']';
  for (int k = 0; k < 10; ++k) {
    // Each page holds ten values, starting from 2: F1 is 2 on page 0 and 12 on page 1. The two
    // tools for Space and Del are in the fixed end of the line.
    uint8_t value = static_cast<uint8_t>(10 * ed.PalettePage + k + 2);
    line += "   ";
    line += static_cast<char>(IsPlaceholderCell(value) ? ' ' : FontCellChar(value));
  }
  line += "   []  \xB0";
  WriteScreenTextAt(3, 1, line);
  if (!open) MakeWindowCurrent(keep);
}

namespace {

// Moves the mark between the parentheses of " ( ) ", which is column 2 of the list. An old index
// of -1 means that nothing is marked yet.
void MarkChoice(ScreenWindowRec* list, int old_index, int new_index) {
  ScreenWindowRec* keep = CurrentScreenWindow();
  MakeWindowCurrent(list);
  if (old_index >= 0) PutCell(2, old_index, ' ');
  PutCell(2, new_index, 0x07);
  MakeWindowCurrent(keep);
}

// Leaves the list current, so the dialog loop selects the window it wants after painting both
// lists.
void PaintList(ScreenWindowRec* list, uint8_t attr) {
  MakeWindowCurrent(list);
  for (int row = 1; row <= 5; ++row) PaintAttr(1, row, list->width, attr);
}

}  // namespace

// On entry width must be 5 to 9 and height 3 to 7, because the marks are placed at width - 5 and
// height - 3. Choices go straight into the references, so after a false return they may have
// changed and the caller should not use them.
bool AskMatrixSize(FontEditorState& ed, int& width, int& height) {
  ScreenUnitState& unit = ScreenUnit();
  uint16_t previous_colours = unit.default_colours;
  unit.default_colours = 0x7F70;
  ScreenWindowRec* main = OpenScreenWindow(
      15, 7, 50, 13, kWinExplode | kWinFrame | kWinShadow | kWinCentredTitle, "Charactermatrix");
  WriteScreenTextAt(2, 2, "Fontsize horizontal       Fontsize vertical");
  unit.default_colours = 0x3F30;
  ScreenWindowRec* widths = OpenScreenWindow(17, 10, 18, 5, 0, "");
  for (int i = 0; i < 5; ++i) WriteScreenTextAt(0, i, " ( ) " + std::to_string(5 + i) + " Characters");
  ScreenWindowRec* heights = OpenScreenWindow(43, 10, 18, 5, 0, "");
  for (int i = 0; i < 5; ++i) WriteScreenTextAt(0, i, " ( ) " + std::to_string(3 + i) + " Characters");
  MarkChoice(widths, -1, width - 5);
  MarkChoice(heights, -1, height - 3);
  PushButton ok = OpenOkButton(34, 16);
  unit.default_colours = previous_colours;
  SetStatusLine(ed.DesktopWindow,
                PadVisible("~ENTER~ Done  ~TAB~ Change inputfield  ~\x18~ ~\x19~ Select choice", 68) +
                    "~ESC~ Cancel",
                false);
  enum Focus { kWidths, kHeights, kOk } focus = kWidths;
  bool result = false;
  for (;;) {
    PaintList(widths, focus == kWidths ? 0x3F : 0x30);
    PaintList(heights, focus == kHeights ? 0x3F : 0x30);
    MakeWindowCurrent(focus == kWidths ? widths : focus == kHeights ? heights : ok.window);
    uint8_t cmd = ReadCommand(ed);
    if (cmd == kCmdMouse) {
      int col = ed.mouse_column, row = ed.mouse_row;
      // A click is translated into the matching key command. Clicks on a list are carried out here
      // and stay kCmdOther, so the key handling below ignores them.
      cmd = kCmdOther;
      // Row 24, counted from 0, is the status line; the column ranges cover its key names.
      if (row == 24) {
        if (col >= 1 && col <= 5) cmd = kCmdEnter;
        else if (col >= 13 && col <= 15) cmd = kCmdTab;
        else if (col >= 69 && col <= 71) cmd = kCmdEsc;
      } else if (ButtonHit(ok, col, row)) {
        cmd = kCmdEnter;
      } else if (row >= 9 && row <= 13 && focus != kOk) {
        // The lists open at row 10 counted from 1, so their five lines are mouse rows 9 to 13. Row
        // 11 gives mark 2 and width 7, or height 5 in the other list.
        bool in_widths = col >= 16 && col <= 34, in_heights = col >= 42 && col <= 60;
        if (focus == kWidths && in_widths) {
          // The mark moves before width changes, since its old place is worked out from the old
          // value.
          MarkChoice(widths, width - 5, row - 9);
          width = row - 4;
        } else if (focus == kWidths && in_heights) {
          // A click on the list without focus only moves the focus; a second click makes the
          // choice.
          focus = kHeights;
        } else if (focus == kHeights && in_heights) {
          MarkChoice(heights, height - 3, row - 9);
          height = row - 6;
        } else if (focus == kHeights && in_widths) {
          focus = kWidths;
        }
      }
    }
    // Enter accepts from any focus, not just from the OK button.
    if (cmd == kCmdEnter || cmd == kCmdEsc) {
      result = cmd == kCmdEnter;
      break;
    }
    if (cmd == kCmdTab) {
      if (focus == kWidths) {
        focus = kHeights;
      } else if (focus == kHeights) {
        focus = kOk;
        FocusButton(ok);
      } else {
        focus = kWidths;
        UnfocusButton(ok);
      }
    } else if (cmd == kCmdUp || cmd == kCmdDown) {
      int step = cmd == kCmdUp ? -1 : 1;
      // The choice stops at both ends of the list instead of wrapping round.
      if (focus == kWidths && width + step >= 5 && width + step <= 9) {
        MarkChoice(widths, width - 5, width + step - 5);
        width += step;
      } else if (focus == kHeights && height + step >= 3 && height + step <= 7) {
        MarkChoice(heights, height - 3, height + step - 3);
        height += step;
      }
    }
  }
  // Closed in the reverse order of opening, so the main window, which lies underneath, goes last.
  CloseScreenWindow(ok.window);
  CloseScreenWindow(heights);
  CloseScreenWindow(widths);
  CloseScreenWindow(main);
  return result;
}

// Edits `name` in place and finishes with the set-mode status line, so it is meant to be called
// from set mode.
void ChangeFontName(FontEditorState& ed, std::string& name) {
  SetStatusLine(ed.DesktopWindow, PadVisible("Edit inputfield \xB3 ~ENTER~ Done", 68) + "~ESC~ Cancel",
                false);
  ScreenWindowRec* keep = CurrentScreenWindow();
  std::string result =
      UpperCaseStr(RunInputDialog(25, 12, 30, 6, "Change fontname", "\r  New name: ", name, 8));
  // The flag is only ever set here, so an unchanged name does not hide earlier edits.
  if (result != name) ed.FontModified = true;
  name = result;
  SetStatusLine(ed.DesktopWindow, SetModeStatusLine(), false);
  if (IsWindowOpen(keep)) MakeWindowCurrent(keep);
}
