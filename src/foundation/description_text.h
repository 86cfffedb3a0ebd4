// Rules for description text that comes from outside the file base (FILE_ID.DIZ, control
// files, the description editor, extended attributes).
#pragma once

#include <string>

// Control bytes leave the text: CR and LF stay, a TAB becomes a blank, every other byte below
// 20h goes (so no text can forge the header-line marker 16h 05h CR LF).
void CleanControlBytes(std::string& text);
