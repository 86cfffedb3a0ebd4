// Message boxes and button bars.
//
// A message box is a framed, shadowed window sized to its text and centred on the screen,
// with an optional title on its top frame line and either a row of buttons to choose from,
// a Done button shown for a time, or nothing (the caller closes it later).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct ButtonRec {
  uint16_t width;      // visible width of the caption, without the '~' marks
  char caption[21];    // '~' before and after the hotkey letter
  uint16_t hotkey;     // the upper-case letter's code
};

// Up to five buttons followed by nullptr; a button's index is its position.
using ButtonSet = std::array<const ButtonRec*, 6>;

extern const ButtonRec YesButton, NoButton, OkButton, DoneButton;
extern const ButtonSet YesNoButtons, OkButtons, DoneButtons;

// Three modes:
//  - buttons given: t is the preselected index; returns the chosen index, -1 for Esc; the box
//    is closed before returning;
//  - no buttons, t != 0: the box shows Done for |t| ms or until a key (a tone every 50-ms step
//    when t < 0), is closed, and waiting keys are dropped; headless it is not waited for;
//  - no buttons, t == 0: the box stays open as the current window (CloseCurrentWindow).
// The text stops at a 00h byte, as a zero-terminated text would.
int16_t ShowMessageBox(uint8_t scheme, std::string_view title, std::string_view text,
                       const ButtonSet* buttons, int16_t t);

// A box's text as plain lines for a stream: the highlight toggles (~, 7Fh, EDh) and the
// alignment bytes (03h, 12h, 0Ch) dropped, every line (CR LF, CR or LF) ended by LF alone, the
// characters in UTF-8. Stops at a 00h byte as the box does.
std::string BoxTextAsLines(std::string_view text);

// Draws the set centred on a row (offset from the current window's outer top) and lets the
// user choose: Enter takes the selection, Esc gives -1, Left/Right/Tab move, a hotkey chooses.
int16_t RunButtonBar(int row, const ButtonSet* buttons, int selected);
// Sum of the visible widths plus 4 per button, and the last index.
void MeasureButtonBar(const ButtonSet* buttons, int& bar_width, int& last_index);
// One button at an offset from the current window's outer top-left corner, with its shadow.
void DrawButton(int column, int row, const ButtonRec& button, bool selected);
