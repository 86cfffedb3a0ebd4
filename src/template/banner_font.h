// Banner fonts that templates print text with (LOADFONT).
#pragma once

#include <string>

// Loads a font file and appends it to the font list. 0 loaded; 1 a font of the old version;
// 2 empty name; 3 the file cannot be opened or read; 4 no valid font.
int LoadBannerFont(const std::string& file_name, bool spacing);
