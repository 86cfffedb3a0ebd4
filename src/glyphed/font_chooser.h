// The "Open file" dialog of the font editor: lists font files and directories, lets the user
// move, enter directories and type a name, mask or path, and returns the chosen file's path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ChooserEntryRec {
  std::string name;       // the full name as found in the directory
  uint8_t attribute = 0;  // 10h directory, 0 file
  uint32_t size = 0;
  uint32_t stamp = 0;     // packed DOS date and time
};
constexpr std::size_t kChooserNameWidth = 12;  // names are shown cut to 12 characters

struct ChooserState {
  std::vector<ChooserEntryRec> entries;  // files by name, then directories by name
  int top = 0;       // entries above the visible page
  int selected = 1;  // 1..10 within the page
  std::string mask = "*.FNT";
  std::string start_dir;
};
ChooserState& Chooser();

// Returns the chosen file's path (current directory, '\', name) or "" when cancelled.
std::string ChooseFontFile();
void ReadDirectory();
void AddChooserEntry(ChooserEntryRec entry);
void ShowDirPage(int first, int selected);
std::string FormatFileDate(uint32_t stamp);
uint8_t ReadListKey();
// Moves the selection by delta entries; true when the selected row or the top changed.
bool ScrollList(int rows, int count, int& selected, int& top, int delta);
