// Call points through which the configuration levels show themselves on the console.
//
// The program start wires them to the console window and the left status window; while a
// pointer is null nothing is shown.
#pragma once

#include <cstdint>
#include <string_view>

struct ConfigLevelDisplay {
  // On the current row of the current console window: cursor to column 1, write the text,
  // clear to the end of the row.
  void (*show_row)(std::string_view text) = nullptr;
  // StartProgressBar of the left status window with the percent text and the title.
  void (*start_progress)(std::string_view percent_text, std::string_view title) = nullptr;
  // UpdateProgressBar of the left status window.
  void (*update_progress)(uint32_t done, uint32_t total) = nullptr;
};

ConfigLevelDisplay& LevelDisplay();
