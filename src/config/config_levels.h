// The stack of nested configuration-type files: the configuration file or the area file at
// level 1, each include file one level deeper. Each level holds one line reader.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/line_reader.h"

constexpr int kMaxConfigLevels = 10;
// One open configuration-type file.
struct ConfigLevelRec {
  int64_t file_size = 0;       // what OpenLineReader returned
  uint32_t read_position = 0;  // file offset after the last line read (the readers store it)
  int32_t including_line = 0;  // CurrentLineNo when the level was opened
  std::string name;            // the file name, upper-cased
  std::string given_name;      // the file name as the reader passed it
  bool reader_open = false;    // the level's line reader is open
};

// The levels of one reading (the configuration, the area file), owned by the reader that
// reads them, with the line readers of their files.
struct ConfigLevelStackRec {
  std::array<ConfigLevelRec, kMaxConfigLevels> levels;  // level n is levels[n - 1]
  uint8_t depth = 0;                                     // ConfigLevelDepth: open levels
  LineReaderStackRec readers;                            // one per level whose file is open
};

// The innermost open level (depth must be at least 1).
ConfigLevelRec& TopConfigLevel(ConfigLevelStackRec& st);

// The next line of the innermost level's file, cleaned as ReadCleanLine does; its offset goes
// to the level's read position and the line counter grows as ReadCleanLine says. 0 with the
// line, or -1 at the end of the file.
int ReadLevelLine(ConfigLevelStackRec& st, std::string& text, uint16_t comment_chars,
                  int32_t& line_counter);

// Shows the caption and the file name on the console, opens the file one level deeper and
// resets the reading progress bar; the file becomes the one whose lines CurrentLineNo counts
// (RunState::current_line_file). A missing or empty file, or a file beyond the tenth level
// (an include nested too deep, such as a file that includes itself), closes the readers of all
// levels and ends the run with error 252, the file name as passed being the error context.
void OpenConfigLevel(ConfigLevelStackRec& st, std::string_view caption, std::string_view file_name);

// Closes the innermost level. When an outer level remains: shows it with the caption, sets
// CurrentLineNo back to the line that included the closed file (in the outer file) and shows
// the outer file's reading progress.
void CloseConfigLevel(ConfigLevelStackRec& st, std::string_view caption);
