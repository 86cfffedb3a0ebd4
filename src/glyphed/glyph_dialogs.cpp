/*
 * Builds modal dialogs from screen windows: a message is split at CR, written line by line, and
 * the box is then left open, answered by buttons or followed by an input field. The question and
 * the input dialog run their own input and close what they opened, while an information window
 * stays open for its caller to close. Text goes to the current window, so the routines here switch
 * that window around their writes.
 */
#include "glyphed/glyph_dialogs.h"

#include <vector>

#include "glyphed/glyph_event.h"

namespace {

constexpr uint16_t kDialogFlags = kWinExplode | kWinFrame | kWinShadow | kWinCentredTitle;
constexpr uint16_t kDialogColours = 0x7471;

// Yields at least one line, even for an empty message. A leading CR gives an empty first line,
// which moves the text down one row.
std::vector<std::string> SplitLines(std::string_view message) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t cr = message.find('\r', start);
    if (cr == std::string_view::npos) {
      lines.emplace_back(message.substr(start));
      return lines;
    }
    lines.emplace_back(message.substr(start, cr - start));
    start = cr + 1;
  }
}

ScreenWindowRec* OpenDialogWindow(int column, int row, int width, int height,
                                  std::string_view title) {
  ScreenUnitState& unit = ScreenUnit();
  uint16_t saved = unit.default_colours;
  // Opening a window uses the unit's default colours, so they are swapped just for this call and
  // put back for later windows.
  unit.default_colours = kDialogColours;
  ScreenWindowRec* w = OpenScreenWindow(column, row, width, height, kDialogFlags, title);
  unit.default_colours = saved;
  return w;
}

}  // namespace

void WriteMessageLine(ScreenWindowRec* window, int line, std::string_view text) {
  if (!IsWindowOpen(window)) return;
  std::string out;
  if (!text.empty() && text[0] == kCentre) {
    text.remove_prefix(1);
    // One blank less than half the free space, because the text starts at column 2: with a right
    // limit of 38 and 20 visible characters, 18 / 2 - 1 = 8 blanks. Text too wide to centre starts
    // at column 2.
    int blanks = (window->right_limit - VisibleWidth(text)) / 2 - 1;
    if (blanks > 0) out.append(static_cast<std::size_t>(blanks), ' ');
  }
  out.append(text);
  ScreenWindowRec* keep = CurrentScreenWindow();
  MakeWindowCurrent(window);
  WriteScreenTextAt(2, line, out);
  MakeWindowCurrent(keep);
}

ScreenWindowRec* OpenInfoWindow(int column, int row, int width, int height, std::string_view title,
                                std::string_view message) {
  ScreenWindowRec* w = OpenDialogWindow(column, row, width, height, title);
  std::vector<std::string> lines = SplitLines(message);
  for (std::size_t k = 0; k < lines.size(); ++k)
    WriteMessageLine(w, static_cast<int>(k + 1), lines[k]);
  MakeWindowCurrent(w);
  return w;
}

int AskYesNoCancel(int column, int row, int width, int height, std::string_view title,
                   std::string_view message) {
  ScreenWindowRec* box = OpenInfoWindow(column, row, width, height, title, message);
  int n = static_cast<int>(SplitLines(message).size());
  // Spreads the space left beside the buttons over four gaps. Width 40 at column 21 gives s = 3
  // and buttons at columns 24, 36 and 47; two message lines from row 10 put them on row 14.
  int s = (width - 28) / 4;
  int yes_col = column + s, no_col = yes_col + 9 + s, cancel_col = no_col + 8 + s;
  PushButton buttons[3] = {OpenYesButton(yes_col, row + n + 2), OpenNoButton(no_col, row + n + 2),
                           OpenCancelButton(cancel_col, row + n + 2)};
  int focus = 0;
  int chosen = 0;
  while (chosen == 0) {
    for (int i = 0; i < 3; ++i) {
      if (i == focus) FocusButton(buttons[i]);
      else UnfocusButton(buttons[i]);
    }
    InputEventRec ev = ReadEvent();
    if (ev.kind == kEventMouse) {
      // The buttons stand in the order of AskResult, so index + 1 is the answer, here and for
      // Enter below. A click that hits no button leaves the question open.
      for (int i = 0; i < 3; ++i)
        if (ButtonHit(buttons[i], ev.column, ev.row)) chosen = i + 1;
      continue;
    }
    switch (ev.character) {
      case '\t': focus = (focus + 1) % 3; break;
      case 'Y': case 'y': chosen = kAskYes; break;
      case 'N': case 'n': chosen = kAskNo; break;
      case 'C': case 'c': chosen = kAskCancel; break;
      case 0x1B: chosen = kAskCancel; break;
      case '\r': chosen = focus + 1; break;
      default: break;
    }
  }
  // Closes in the reverse order of opening: the buttons lie on top of the box.
  for (int i = 2; i >= 0; --i) CloseScreenWindow(buttons[i].window);
  CloseScreenWindow(box);
  return chosen;
}

std::string RunInputDialog(int column, int row, int width, int height, std::string_view title,
                           std::string_view prompt, std::string_view text, int length) {
  ScreenWindowRec* w = OpenDialogWindow(column, row, width, height, title);
  std::vector<std::string> lines = SplitLines(prompt);
  for (std::size_t k = 0; k < lines.size(); ++k)
    WriteMessageLine(w, static_cast<int>(k + 1), lines[k]);
  MakeWindowCurrent(w);
  // The cursor stands behind the last prompt line written. Adding the inner area's offset from the
  // window's outer corner makes the field begin right after the prompt.
  int field_col = w->cursor_col + (w->inner_left - w->column);
  int field_row = w->cursor_row + (w->inner_top - w->row);
  bool cancelled = false;
  // The cancelled flag is not passed on, so the caller cannot tell Esc from an unchanged text
  // confirmed with Enter.
  std::string result = EditField(field_col, field_row, length, text, false, cancelled);
  CloseScreenWindow(w);
  return result;
}
