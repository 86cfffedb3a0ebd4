// The editor's dialogs on top of the window unit: message lines, the information window, the
// Yes/No/Cancel question and the one-line input dialog.
#pragma once

#include <string>
#include <string_view>

#include "glyphed/glyph_window.h"

constexpr char kCentre = '\x03';  // a message line that begins with it is centred

// Writes one message line at column 2 of `line`; a leading 03h centres it.
void WriteMessageLine(ScreenWindowRec* window, int line, std::string_view text);
// Opens a dialog window and writes the message's lines (split at CR) from row 1.
ScreenWindowRec* OpenInfoWindow(int column, int row, int width, int height, std::string_view title,
                                std::string_view message);
enum AskResult { kAskYes = 1, kAskNo = 2, kAskCancel = 3 };
int AskYesNoCancel(int column, int row, int width, int height, std::string_view title,
                   std::string_view message);
// Runs an input field behind the prompt; returns the text (after Esc the text as given).
std::string RunInputDialog(int column, int row, int width, int height, std::string_view title,
                           std::string_view prompt, std::string_view text, int length);
