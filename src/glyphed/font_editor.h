// The font editor: its state, the program block and the main editing loop, tones and small
// text routines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "glyphed/glyph_window.h"
#include "template/font_file.h"

// Paint tools chosen with the mouse in the palette: F1..F10 = 0..9, Space 10, Del 11.
constexpr int kNoPaintTool = -1;

// One editing session: the program block owns it and passes it to every routine of the editor.
struct FontEditorState {
  // The open font.
  FontFileHeader FontHeader;
  std::vector<uint8_t> FontData;
  std::string FontFileName;
  std::string FontName;
  bool FontModified = false;
  bool font_loaded = false;
  bool font_created = false;
  // Matrix mode's copy of the glyph being painted.
  std::vector<uint8_t> WorkGlyph;
  // Set mode: selection (x even 0..62, y 0..1); matrix mode: cursor (column, row), with the
  // set-mode selection kept aside.
  bool matrix_mode = false;
  int x = 0, y = 0;
  int kept_x = 0, kept_y = 0;
  bool copy_pending = false;
  int source_x = 0, source_y = 0;
  int PalettePage = 0;
  int PaintTool = kNoPaintTool;
  ScreenWindowRec* DesktopWindow = nullptr;
  ScreenWindowRec* CharsetWindow = nullptr;
  ScreenWindowRec* EditWindow = nullptr;
  ScreenWindowRec* PaletteWindow = nullptr;
  // The last mouse press (0-based screen cell).
  int mouse_column = 0, mouse_row = 0;
  // How long the saving notice stays up (tests shorten it).
  int save_wait_ms = 500;
};

int FontWidth(const FontEditorState& ed);
int FontHeight(const FontEditorState& ed);
// The character of a set-mode selection: 20h + x/2 + 33 y.
int SelectedCharacter(int x, int y);
// Offset of the selected glyph within FontData.
uint32_t SelectedGlyphOffset(const FontEditorState& ed, int x, int y);

// The status lines of the editor's states.
std::string SetModeStatusLine();
std::string MatrixStatusLine();
std::string CopyStatusLine();
std::string NoFontStatusLine();

// The program block: takes the terminal, sets up input, runs the editor; returns the exit code.
int RunGlyphed();
// The editor; ends only through Alt-X in the no-font state (HaltRun(ExitCode::kDone)).
[[noreturn]] void RunFontEditor(FontEditorState& ed);

// The open font's file routines.
void OpenOrCreateFont(FontEditorState& ed);
bool LoadFontFile(FontEditorState& ed);
// Saves the open font. A declined overwrite ends without writing and without a message; a
// write that fails says that the font has not been saved.
enum class FontSaveResult { kSaved, kDeclined, kFailed };
FontSaveResult SaveFontFile(FontEditorState& ed);
// Tells the user that the font stayed unsaved, and waits for a key or a click.
void ShowFontNotSaved();
// The name shown for a font file: its file-name part cut before the first '.', 8 characters.
std::string DeriveFontName(std::string_view path);
// The path with ".FNT" appended when its file-name part has no '.'.
std::string WithFontExtension(std::string_view path);

void PlayErrorTune();
void PlayBeep();

std::string LongToStr(int32_t value, int width);
std::string WordToZeroPaddedStr(uint32_t value, int width);
std::string PadRight(std::string_view text, std::size_t length);

// The header line of the desktop.
#ifdef TABULON_DOS_FLAVOUR
constexpr const char* kGlyphedHeader = "Glyphsmith Version 1.20 - DOS";
#else
constexpr const char* kGlyphedHeader = "Glyphsmith Version 1.20 - Linux";
#endif
