// The "Open file" dialog of the font editor: lists font files and directories, lets the user
// move, enter directories and type a name, mask or path, and returns the chosen file's path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FontEditorState;
struct ScreenWindowRec;

struct ChooserEntryRec {
  std::string name;       // the full name as found in the directory
  uint8_t attribute = 0;  // 10h directory, 0 file
  uint32_t size = 0;
  uint32_t stamp = 0;     // packed DOS date and time
};
constexpr std::size_t kChooserNameWidth = 12;  // names are shown cut to 12 characters

// One showing of the dialog: ChooseFontFile owns it from start to end.
struct ChooserState {
  std::vector<ChooserEntryRec> entries;  // files by name, then directories by name
  int top = 0;       // entries above the visible page
  int selected = 1;  // 1..10 within the page
  std::string mask = "*.FNT";
  std::string start_dir;
  // The dialog's windows while it is open.
  ScreenWindowRec* dialog = nullptr;
  ScreenWindowRec* name_field = nullptr;
  ScreenWindowRec* path_line = nullptr;
  ScreenWindowRec* list = nullptr;
};

// Returns the chosen file's path (current directory, '\', name) or "" when cancelled. The
// dialog's status lines go to the editor's desktop window; a click is kept as the editor's
// last mouse press.
std::string ChooseFontFile(FontEditorState& ed);
std::string FormatFileDate(uint32_t stamp);
// Moves the selection by delta entries; true when the selected row or the top changed. The
// bar leaves the old row of the list window when one is open.
bool ScrollList(int rows, int count, int& selected, int& top, int delta,
                ScreenWindowRec* list = nullptr);
