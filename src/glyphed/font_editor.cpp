/*
 * Runs the interactive glyph editor as nested loops. RunGlyphed sets up console, screen and mouse
 * and takes them down again; RunFontEditor gets a font opened and hands it to RunSetMode, where
 * glyphs are selected, copied and saved; RunMatrixMode edits one glyph from there. They share a
 * FontEditorState, whose x and y are the character selection in set mode and the cell cursor in
 * matrix mode. Matrix edits go to WorkGlyph and reach FontData with Enter. The mouse routines
 * translate clicks into key commands, so that keys and clicks are carried out by the same code.
 */
#include "glyphed/font_editor.h"

#include <cstdio>

#include "foundation/run_halt.h"
#include "glyphed/glyph_dialogs.h"
#include "glyphed/glyph_edit.h"
#include "glyphed/glyph_event.h"
#include "platform/console_platform.h"
#include "platform/host_open_files.h"
#ifdef TABULON_DOS_FLAVOUR
#include "dosplatform/bios_console.h"
#endif

namespace {

const std::string kArrows = "\x1B\x18\x19\x1A";

bool HasFont(const FontEditorState& ed) { return ed.font_loaded || ed.font_created; }

void SetDesktopStatus(FontEditorState& ed, const std::string& text) { SetStatusLine(ed.DesktopWindow, text, false); }

// One tone on a terminal: a bell, then a pause of the tone's length.
void Tone(int milliseconds) {
  Console().tone(880, milliseconds);
}

void CharsetBar(FontEditorState& ed, int x, int y, bool on) {
  // The bar routines work on the current window, so the charset window is made current for the
  // call and the former one put back. x is the selection's even column, 0 to 62, and y its row, 0
  // or 1.
  ScreenWindowRec* keep = CurrentScreenWindow();
  MakeWindowCurrent(ed.CharsetWindow);
  if (on) BarOn(x + 2, y + 1, 1);
  else BarOff(x + 2, y + 1, 1);
  MakeWindowCurrent(keep);
}

// Moves the set-mode selection; the bar follows, and stays on a pending copy's source.
void MoveSelection(FontEditorState& ed, int x, int y) {
  CharsetBar(ed, ed.x, ed.y, false);
  ed.x = x;
  ed.y = y;
  CharsetBar(ed, ed.x, ed.y, true);
  // Moving off the source has just removed its bar, so it is drawn again while the copy waits for
  // a target.
  if (ed.copy_pending) CharsetBar(ed, ed.source_x, ed.source_y, true);
}

void CopyGlyph(FontEditorState& ed) {
  // A glyph occupies width times height bytes, one for each cell: 8 by 8 moves 64 bytes.
  uint32_t cells = static_cast<uint32_t>(FontWidth(ed) * FontHeight(ed));
  uint32_t from = SelectedGlyphOffset(ed, ed.source_x, ed.source_y);
  uint32_t to = SelectedGlyphOffset(ed, ed.x, ed.y);
  MoveBytes(ed.FontData.data() + from, ed.FontData.data() + to, cells);
  ed.copy_pending = false;
  // The source's bar goes even when source and target are the same character; RunSetMode draws the
  // selection's bar again on its next pass.
  CharsetBar(ed, ed.source_x, ed.source_y, false);
  SetDesktopStatus(ed, SetModeStatusLine());
  ed.FontModified = true;
}

void CloseFontWindows(FontEditorState& ed) {
  CloseScreenWindow(ed.EditWindow);
  CloseScreenWindow(ed.CharsetWindow);
  ed.EditWindow = ed.CharsetWindow = nullptr;
  MakeWindowCurrent(ed.DesktopWindow);
}

// Esc in set mode: true when the font is closed.
bool CloseFont(FontEditorState& ed) {
  if (ed.FontModified) {
    int answer = AskYesNoCancel(21, 10, 40, 8, "Message",
                                "\x03" "Font ~" + FontHeaderName(ed.FontHeader) +
                                    "~ has been modified!\r\x03Save ?");
    MakeWindowCurrent(ed.CharsetWindow);
    if (answer == kAskCancel) return false;
    // "Yes" closes the font only when the save wrote the whole file; otherwise the edits stay
    // open in set mode.
    if (answer == kAskYes) {
      const FontSaveResult saved = SaveFontFile(ed);
      // A declined overwrite on the way out would drop the edits without a word: say so (a
      // failed write has said it already) and stay in set mode.
      if (saved == FontSaveResult::kDeclined) ShowFontNotSaved();
      if (saved != FontSaveResult::kSaved) {
        MakeWindowCurrent(ed.CharsetWindow);
        return false;
      }
    }
  }
  // Reached with an unmodified font, after a complete save, or with the answer that drops the
  // edits. Clearing both flags makes HasFont false, which lets RunFontEditor wait for another
  // font.
  CloseFontWindows(ed);
  ed.font_loaded = ed.font_created = false;
  return true;
}

void RenameFont(FontEditorState& ed) {
  ChangeFontName(ed, ed.FontName);
  SetFontHeaderName(ed.FontHeader, ed.FontName);
  ed.FontHeader.version = kFontVersion;
  // The name gets a blank on either side and is filled to ten cells with CDh, the double line of
  // CP437: "ABC" is followed by its blank and five line characters.
  std::string title = " " + ed.FontName + " ";
  while (title.size() < 10) title += '\xCD';
  ScreenWindowRec* keep = CurrentScreenWindow();
  MakeWindowCurrent(ed.EditWindow);
  // The frame line first, so that no part of the old title is left beside the new one (on
  // wide glyphs the old title reaches past the new one's cells).
  uint8_t frame_attr = HighAttr(ed.EditWindow->frame_colours);
  for (int col = 1; col <= ed.EditWindow->right_limit + 1; ++col)
    PutCellAttr(col, 0, kFrameHorizontal, frame_attr);
  uint8_t attr = HighAttr(ed.EditWindow->text_colours);
  int at = FontWidth(ed) / 2 - 1;
  for (std::size_t i = 0; i < title.size(); ++i)
    PutCellAttr(at + static_cast<int>(i), 0, static_cast<uint8_t>(title[i]), attr);
  MakeWindowCurrent(keep);
}

// The palette's paint tools: F1..F10, Space, Del.
uint8_t ToolCommand(int tool) {
  // Tools 0 to 9 are added to kCmdF1, so the ten function key commands must stay consecutive. 10
  // and 11 follow the order of the palette columns in MatrixMouse.
  if (tool < 10) return static_cast<uint8_t>(kCmdF1 + tool);
  return tool == 10 ? kCmdSpace : kCmdDel;
}

void MarkTool(FontEditorState& ed, int tool, bool on) {
  ScreenWindowRec* keep = CurrentScreenWindow();
  MakeWindowCurrent(ed.PaletteWindow);
  PutCellAttr(8 + 4 * tool, 0, on ? 0x10 : ' ', HighAttr(0x3031));
  MakeWindowCurrent(keep);
}

void ChooseTool(FontEditorState& ed, int tool) {
  if (ed.PaintTool != kNoPaintTool) MarkTool(ed, ed.PaintTool, false);
  // The old mark is already gone here, so picking the chosen tool a second time switches it off,
  // as does picking none.
  if (tool == ed.PaintTool || tool == kNoPaintTool) {
    ed.PaintTool = kNoPaintTool;
    return;
  }
  ed.PaintTool = tool;
  MarkTool(ed, tool, true);
}

void DrawWorkGlyph(FontEditorState& ed) {
  int w = FontWidth(ed), h = FontHeight(ed);
  // With automatic refresh off, the cells appear together in the one refresh below. It ends
  // switched on, the state in which RunMatrixMode keeps the window while single cells are painted.
  ed.EditWindow->auto_refresh = false;
  for (int r = 0; r < h; ++r)
    for (int k = 0; k < w; ++k) PutCell(k + 4, r + 2, FontCellChar(ed.WorkGlyph[r * w + k]));
  RefreshScreenWindow(ed.EditWindow);
  ed.EditWindow->auto_refresh = true;
}

void PaintCell(FontEditorState& ed, uint8_t value) {
  // Placeholder values are refused with a beep before the glyph or the modified flag is touched.
  if (IsPlaceholderCell(value)) {
    PlayBeep();
    return;
  }
  ed.WorkGlyph[static_cast<std::size_t>(ed.y * FontWidth(ed) + ed.x)] = value;
  PutCell(ed.x + 4, ed.y + 2, FontCellChar(value));
  ed.FontModified = true;
}

// A mouse press in matrix mode: a command to carry out, or kCmdOther when it was handled.
uint8_t MatrixMouse(FontEditorState& ed) {
  int col = ed.mouse_column, row = ed.mouse_row;
  int w = FontWidth(ed), h = FontHeight(ed);
  if (row == 24) {
    if (col >= 19 && col <= 23) return kCmdEnter;
    if (col >= 31 && col <= 35) return kCmdAltC;
    if (col >= 44 && col <= 48) return kCmdAltF;
    if (col >= 69 && col <= 71) return kCmdEsc;
    return kCmdOther;
  }
  // The glyph is centred on column 38: at width 8 its cells begin at column 34, so a click at
  // column 36 is cell 2. Its first row is screen row 9.
  int cell_col = col - (38 - w / 2);
  if (row >= 9 && row <= h + 8 && cell_col >= 0 && cell_col < w) {
    int cell_row = row - 9;
    // A click on another cell just moves the cursor there. A click on the cursor's own cell with a
    // tool chosen returns that tool's command, and RunMatrixMode paints as if the key had been
    // pressed.
    if (cell_col == ed.x && cell_row == ed.y && ed.PaintTool != kNoPaintTool)
      return ToolCommand(ed.PaintTool);
    ed.x = cell_col;
    ed.y = cell_row;
    return kCmdOther;
  }
  if (row == 19) {
    if (col >= 14 && col <= 16) {
      ed.PalettePage = (ed.PalettePage + 1) % 5;
      ShowPalette(ed, false);
      return kCmdOther;
    }
    int tool = kNoPaintTool;
    for (int i = 0; i < 12; ++i) {
      // A tool covers three columns with one free column behind it: column 33 lies in 32 to 34 and
      // is tool 3, the F4 tool. A click in a gap leaves kNoPaintTool, with which ChooseTool clears
      // the choice.
      int first = i < 10 ? 20 + 4 * i : (i == 10 ? 60 : 64);
      if (col >= first && col <= first + 2) tool = i;
    }
    ChooseTool(ed, tool);
  }
  return kCmdOther;
}

void RunMatrixMode(FontEditorState& ed) {
  int w = FontWidth(ed), h = FontHeight(ed);
  // The offset is taken before x and y turn into the cell cursor. RunFontEditor gives WorkGlyph
  // 100 cells, so width times height must not exceed 100.
  uint32_t base = SelectedGlyphOffset(ed, ed.x, ed.y);
  std::copy(ed.FontData.begin() + base, ed.FontData.begin() + base + w * h, ed.WorkGlyph.begin());
  // The character selection is parked here for the whole of matrix mode; Enter finds its target
  // glyph through it, and the end of the function restores it.
  ed.kept_x = ed.x;
  ed.kept_y = ed.y;
  ed.x = ed.y = 0;
  ed.matrix_mode = true;
  ShowPalette(ed, true);
  MakeWindowCurrent(ed.EditWindow);
  SetScreenCursorShape(0x010F);
  SetDesktopStatus(ed, MatrixStatusLine());
  ed.EditWindow->auto_refresh = true;
  ed.PaintTool = kNoPaintTool;
  const int frame_row = ed.EditWindow->height - 2;
  bool done = false;
  while (!done) {
    MakeWindowCurrent(ed.EditWindow);
    WriteScreenTextAt(2, frame_row,
                      "~[" + std::to_string(ed.x + 1) + "," + std::to_string(ed.y + 1) + "]");
    GotoWindowXY(ed.x + 4, ed.y + 2);
    uint8_t cmd = ReadCommand(ed);
    if (cmd == kCmdMouse) cmd = MatrixMouse(ed);
    MakeWindowCurrent(ed.EditWindow);
    if (cmd >= kCmdF1 && cmd <= kCmdF10) {
      // Values 0 and 1 belong to Del and Space, so the palette starts at 2: F1 on page 0 paints 2,
      // F3 on page 1 paints 14, and F10 on page 4 paints 51.
      PaintCell(ed, static_cast<uint8_t>(10 * ed.PalettePage + (cmd - kCmdF1 + 1) + 1));
      continue;
    }
    if (cmd >= kCmdDigit1 && cmd <= kCmdDigit5) {
      ed.PalettePage = cmd - kCmdDigit1;
      ShowPalette(ed, false);
      continue;
    }
    switch (cmd) {
      case kCmdLeft: if (ed.x > 0) --ed.x; break;
      case kCmdRight: if (ed.x < w - 1) ++ed.x; break;
      case kCmdUp: if (ed.y > 0) --ed.y; break;
      case kCmdDown: if (ed.y < h - 1) ++ed.y; break;
      case kCmdHome: ed.x = 0; break;
      case kCmdEnd: ed.x = w - 1; break;
      case kCmdPgUp: ed.y = 0; break;
      case kCmdPgDn: ed.y = h - 1; break;
      case kCmdSpace: PaintCell(ed, 1); break;
      case kCmdDel: PaintCell(ed, 0); break;
      case kCmdAltC:
      case kCmdAltF:
        // Clearing writes the value that Del paints, filling the one that Space paints.
        std::fill(ed.WorkGlyph.begin(), ed.WorkGlyph.begin() + w * h, cmd == kCmdAltC ? 0 : 1);
        DrawWorkGlyph(ed);
        ed.FontModified = true;
        break;
      case kCmdEnter: {
        uint32_t target = SelectedGlyphOffset(ed, ed.kept_x, ed.kept_y);
        // An edited glyph holds only values the editor knows: a cell it showed as empty (a
        // value past the table, from another program's file) is stored empty.
        for (int i = 0; i < w * h; ++i)
          if (IsUnknownCell(ed.WorkGlyph[static_cast<std::size_t>(i)]))
            ed.WorkGlyph[static_cast<std::size_t>(i)] = 0;
        std::copy(ed.WorkGlyph.begin(), ed.WorkGlyph.begin() + w * h, ed.FontData.begin() + target);
        done = true;
        break;
      }
      // WorkGlyph is not copied back, so the glyph in FontData stays as it was.
      case kCmdEsc: done = true; break;
      default: break;
    }
  }
  MakeWindowCurrent(ed.EditWindow);
  WriteScreenTextAt(2, frame_row, "~\xCD\xCD\xCD\xCD\xCD");
  SetScreenCursorShape(-1);
  ed.x = ed.kept_x;
  ed.y = ed.kept_y;
  ed.matrix_mode = false;
  CloseScreenWindow(ed.PaletteWindow);
  ed.PaletteWindow = nullptr;
  SetDesktopStatus(ed, SetModeStatusLine());
  ed.EditWindow->auto_refresh = false;
}

// A mouse press in set mode: a command to carry out, or kCmdOther when it was handled.
uint8_t SetModeMouse(FontEditorState& ed) {
  int col = ed.mouse_column, row = ed.mouse_row;
  if ((row == 3 || row == 4) && col >= 8 && col <= 70) {
    // Characters stand two columns apart, so the column is rounded down to even: 13 becomes 12 and
    // x becomes 4. Columns 8 to 70 give x from 0 to 62, the range that the arrow keys keep.
    MoveSelection(ed, (col & ~1) - 8, row - 3);
    return kCmdOther;
  }
  if (row == 24) {
    // The copy status line shows ENTER in other columns than the set mode line, so a pending copy
    // has its own test.
    if (ed.copy_pending && col >= 20 && col <= 24) return kCmdEnter;
    if (col >= 15 && col <= 19) return kCmdEnter;
    if (col >= 27 && col <= 31) return kCmdAltC;
    if (col >= 35 && col <= 40) return kCmdF1 + 1;
    if (col >= 47 && col <= 48) return kCmdF1 + 4;
    if (col >= 69 && col <= 71) return kCmdEsc;
  }
  return kCmdOther;
}

// Set mode on the open font; returns when the font is closed.
void RunSetMode(FontEditorState& ed) {
  SetDesktopStatus(ed, SetModeStatusLine());
  ed.x = ed.y = 0;
  ed.copy_pending = false;
  OpenCharsetWindows(ed);
  for (;;) {
    DrawCurrentGlyph(ed);
    MakeWindowCurrent(ed.CharsetWindow);
    BarOn(ed.x + 2, ed.y + 1, 1);
    uint8_t cmd = ReadCommand(ed);
    if (cmd == kCmdMouse) cmd = SetModeMouse(ed);
    switch (cmd) {
      case kCmdLeft: if (ed.x > 0) MoveSelection(ed, ed.x - 2, ed.y); break;
      case kCmdRight: if (ed.x < 62) MoveSelection(ed, ed.x + 2, ed.y); break;
      // With two rows, 1 - y swaps 0 and 1, and both keys do the same.
      case kCmdUp:
      case kCmdDown: MoveSelection(ed, ed.x, 1 - ed.y); break;
      case kCmdHome: MoveSelection(ed, 0, ed.y); break;
      case kCmdEnd: MoveSelection(ed, 62, ed.y); break;
      case kCmdAltC:
        if (!ed.copy_pending) {
          ed.copy_pending = true;
          ed.source_x = ed.x;
          ed.source_y = ed.y;
          SetDesktopStatus(ed, CopyStatusLine());
        }
        break;
      case kCmdEnter:
        if (ed.copy_pending) CopyGlyph(ed);
        else RunMatrixMode(ed);
        break;
      case kCmdEsc:
        // The first Esc withdraws a pending copy; without one, Esc tries to close the font, and
        // the loop goes on when CloseFont returns false.
        if (ed.copy_pending) {
          ed.copy_pending = false;
          CharsetBar(ed, ed.source_x, ed.source_y, false);
          SetDesktopStatus(ed, SetModeStatusLine());
        } else if (CloseFont(ed)) {
          return;
        }
        break;
      case kCmdF1 + 1: SaveFontFile(ed); break;
      case kCmdF1 + 4: RenameFont(ed); break;
      default: break;
    }
  }
}

}  // namespace

int FontWidth(const FontEditorState& ed) { return ed.FontHeader.width; }
int FontHeight(const FontEditorState& ed) { return ed.FontHeader.height; }

// The first row holds 20h to 3Fh and the second 41h to 60h. The factor 33 instead of 32 passes
// over 40h: x 0 in row 1 is 20h + 33 = 41h, 'A'.
int SelectedCharacter(int x, int y) { return 0x20 + x / 2 + 33 * y; }

uint32_t SelectedGlyphOffset(const FontEditorState& ed, int x, int y) {
  return FontCellOffset(FontWidth(ed), FontHeight(ed), SelectedCharacter(x, y), 0, 0);
}

std::string SetModeStatusLine() {
  return "~" + kArrows +
         "~ Select  ~ENTER~ Edit  ~ALT-C~ Copy  ~F2~ Save  ~F5~ Change fontname    ~ESC~ Cancel";
}
std::string MatrixStatusLine() {
  // MatrixMouse tests fixed columns against this text: ENTER begins after 18 visible characters
  // and is clicked at 19 to 23, ESC after 68 and is clicked at 69 to 71. A change of wording here
  // needs a change of the columns there.
  return PadVisible("~" + kArrows + "~ Move cursor  ~ENTER~ Done  ~ALT-C~ Clear  ~ALT-F~ Fill", 68) +
         "~ESC~ Cancel";
}
std::string CopyStatusLine() {
  return PadVisible("~" + kArrows + "~ New position  ~ENTER~ Copy", 68) + "~ESC~ Cancel";
}
std::string NoFontStatusLine() { return PadRight("~F3~ Open file  ~ALT-X~ Exit", 88); }

void RunFontEditor(FontEditorState& ed) {
  ScreenUnitState& unit = ScreenUnit();
  SetScreenCursorShape(-1);
  unit.desktop_char = 0xB0;
  unit.desktop_attr = 0x71;
  unit.explode_delay = 0;
  ed.DesktopWindow = OpenScreenWindow(1, 1, 80, 25, kWinExplode | kWinDesktop, "");
  WriteHeaderLine(kGlyphedHeader);
  WriteFooterLine("");
  SetStatusLine(ed.DesktopWindow, "", true);
  ed.FontModified = ed.font_loaded = ed.font_created = false;
  ed.PalettePage = 0;
  ed.WorkGlyph.assign(100, 0);
  ed.FontData.assign(kFontDataCapacity, 0);
  // The loop has no return of its own. A font is asked for at the start and again after each
  // close, and the run ends through HaltRun, whose code RunGlyphed takes from the RunHalt it
  // catches.
  for (;;) {
    OpenOrCreateFont(ed);
    while (!HasFont(ed)) {
      SetStatusLine(ed.DesktopWindow, NoFontStatusLine(), true);
      uint8_t cmd = ReadCommand(ed);
      bool status_row = cmd == kCmdMouse && ed.mouse_row == 24;
      if (cmd == kCmdF1 + 2 || (status_row && ed.mouse_column >= 1 && ed.mouse_column <= 5)) {
        OpenOrCreateFont(ed);
      } else if (cmd == kCmdAltX ||
                 (status_row && ed.mouse_column >= 15 && ed.mouse_column <= 19)) {
        CloseScreenWindow(ed.DesktopWindow);
        HaltRun(ExitCode::kDone);
      }
    }
    RunSetMode(ed);
  }
}

int RunGlyphed() {
  // Tested before the console is touched, so a run with redirected input or output ends with a
  // message and code 1.
  if (Console().headless() || !StandardInputIsTerminal()) {
    std::fprintf(stderr,
                 "glyphed: the font editor is interactive and needs a terminal "
                 "(standard input and output are not both a terminal)\n");
    return 1;
  }
  InstallEventSignals();
#ifdef TABULON_DOS_FLAVOUR
  // Video memory and the keyboard through the BIOS; no mouse.
  SetConsolePlatform(BiosConsolePlatform());
#endif
  // The platform has to be set by now. From here on, every way out must close the mouse and stop
  // the console.
  Console().start();
  InitScreenUnit();
  OpenEventMouse();
  int code = 0;
  FontEditorState ed;  // the session: the open font, the mode, the windows, the last click
  try {
    RunFontEditor(ed);
  } catch (const RunHalt& halt) {
    code = halt.code;
  } catch (...) {
    // Other exceptions are passed on, but first the mouse is closed and the console stopped, in
    // the reverse order of their start, so the terminal is not left in the editor's hands.
    CloseEventMouse();
    Console().stop();
    throw;
  }
  CloseEventMouse();
  Console().stop();
  return code;
}

// The lengths add up to one tone of 150 milliseconds.
void PlayErrorTune() { Tone(40 + 40 + 40 + 30); }
void PlayBeep() { Tone(30); }

std::string LongToStr(int32_t value, int width) {
  std::string text = std::to_string(value);
  // A number wider than the field is returned whole: -5 in width 4 gives "  -5", while 12345 in
  // width 3 stays "12345".
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

std::string WordToZeroPaddedStr(uint32_t value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  return text;
}

std::string PadRight(std::string_view text, std::size_t length) {
  std::string out(text);
  // Bytes are counted, so '~' marks in a status text use up part of the length. A longer text is
  // returned uncut.
  if (out.size() < length) out.append(length - out.size(), ' ');
  return out;
}
