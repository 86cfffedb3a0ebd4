/*
 * Sizes a window to its text, draws buttons into it and turns keystrokes into a chosen index.
 * ShowMessageBox measures the text and the button bar first, because the window size depends on
 * both, then opens the window, writes the title and text, and hands over to RunButtonBar or a
 * timed wait. Drawing goes through the current window, so the box must stay current until its
 * buttons are done. BoxTextAsLines stands apart and turns the same kind of text into plain UTF-8
 * lines.
 */
#include "console/message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console_windows.h"
#include "console/keyboard.h"
#include "platform/cp437.h"

const ButtonRec YesButton = {7, "  ~Y~es  ", 'Y'};
const ButtonRec NoButton = {6, "  ~N~o  ", 'N'};
const ButtonRec OkButton = {6, "  ~O~K  ", 'O'};
const ButtonRec DoneButton = {6, " ~D~one ", 'D'};

const ButtonSet YesNoButtons = {&YesButton, &NoButton, nullptr, nullptr, nullptr, nullptr};
const ButtonSet OkButtons = {&OkButton, nullptr, nullptr, nullptr, nullptr, nullptr};
const ButtonSet DoneButtons = {&DoneButton, nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {

// The help hook is the default while a box is shown, and comes back however the box ends.
struct HelpHookDefault {
  // This initialiser runs before the constructor body, so it captures the earlier hook. Help keys
  // still read as 0 meanwhile, which matches no hotkey of the buttons defined here.
  HelpHook saved = HelpKeyHook;
  HelpHookDefault() { HelpKeyHook = DefaultHelpHook; }
  ~HelpHookDefault() { HelpKeyHook = saved; }
};

void DrawBar(int row, const ButtonSet* buttons, int selected) {
  int width = 0, last = -1;
  MeasureButtonBar(buttons, width, last);
  WindowRec* w = CurrentWindow();
  if (!w) return;
  // The measured width counts a gap of 4 after the last button too, which is taken off for
  // centring. Yes and No measure 21, so in a window 26 wide the bar starts at (26 - 17) / 2 = 4
  // and No follows at 4 + 7 + 4 = 15.
  int column = (w->outer_width - (width - 4)) / 2;
  for (int i = 0; i <= last; ++i) {
    DrawButton(column, row, *(*buttons)[i], i == selected);
    column += (*buttons)[i]->width + 4;
  }
}

}  // namespace

void MeasureButtonBar(const ButtonSet* buttons, int& bar_width, int& last_index) {
  bar_width = 0;
  int count = 0;
  if (buttons) {
    ButtonSet copy = *buttons;
    for (const ButtonRec* b : copy) {
      if (!b) break;
      bar_width += b->width + 4;
      ++count;
    }
  }
  // Without buttons this is -1, so loops up to the last index do not run.
  last_index = count - 1;
}

void DrawButton(int column, int row, const ButtonRec& button, bool selected) {
  WindowRec* w = CurrentWindow();
  if (!w) return;
  const uint8_t* buttons = ColourSchemes[5];
  uint8_t caption_attr = buttons[selected ? 3 : 1], hot_attr = buttons[selected ? 4 : 2];
  // Keeps only the background of the window's normal text attribute, with a black foreground, so
  // the half-block shadow blends into the window. Scheme numbers above 9 use scheme 9.
  uint8_t shadow_attr = static_cast<uint8_t>(ColourSchemes[w->scheme < 10 ? w->scheme : 9][1] & 0xF0);
  std::vector<ScreenCell> cells;
  bool hot = false;
  for (const char* p = button.caption; *p && p < button.caption + sizeof button.caption; ++p) {
    if (*p == '~') {
      hot = !hot;
      continue;
    }
    cells.push_back({static_cast<uint8_t>(*p), hot ? hot_attr : caption_attr});
  }
  cells.push_back({0xDC, shadow_attr});
  Console().write_cells(w->row + row, w->column + column, cells.data(), static_cast<int>(cells.size()));
  Console().write_cell_repeated(w->row + row + 1, w->column + column + 1, {0xDF, shadow_attr}, button.width);
}

int16_t RunButtonBar(int row, const ButtonSet* buttons, int selected) {
  int width = 0, last = -1;
  MeasureButtonBar(buttons, width, last);
  for (;;) {
    DrawBar(row, buttons, selected);
    uint16_t key = WaitForKey();
    if (key == kKeyEnter) return static_cast<int16_t>(selected);
    if (key == kKeyEsc) return -1;
    if (key == kKeyLeft) {
      if (--selected < 0) selected = last;
    } else if (key == kKeyRight || key == kKeyTab) {
      if (++selected > last) selected = 0;
    } else {
      bool chosen = false;
      for (int i = 0; i <= last; ++i) {
        // Clearing bit 5 turns a lower-case letter into upper case: 'y' (79h) becomes 'Y' (59h).
        // If two buttons shared a hotkey, the later one would win, as the loop runs on.
        if ((*buttons)[i]->hotkey == (key & 0xFFDF)) {
          selected = i;
          chosen = true;
        }
      }
      if (chosen) return static_cast<int16_t>(selected);
    }
  }
}

std::string BoxTextAsLines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b == 0x0D || b == 0x0A) {
      // A CR LF pair counts as one break, so "A\r\nB" becomes "A\nB\n".
      if (b == 0x0D && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += '\n';
    } else if (b != 0x7E && b != 0x7F && b != 0xED && b != 0x03 && b != 0x12 && b != 0x0C) {
      AppendCp437AsUtf8(out, b);
    }
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

int16_t ShowMessageBox(uint8_t scheme, std::string_view title, std::string_view text,
                       const ButtonSet* buttons, int16_t t) {
  HelpHookDefault help_default;
  text = text.substr(0, text.find('\0'));

  int bar_width = 0, last = -1;
  if (buttons) MeasureButtonBar(buttons, bar_width, last);
  else if (t != 0) MeasureButtonBar(&DoneButtons, bar_width, last);

  // LF counts rows and CR ends a width, as in the window writer, where a lone LF keeps the column.
  // "Hello\r\nOK" gives 2 lines and a widest of 5.
  int lines = text.empty() ? 0 : 1, widest = 0, length = 0;
  for (char ch : text) {
    auto b = static_cast<uint8_t>(ch);
    if (b == 0x0A) {
      ++lines;
    } else if (b == 0x0D) {
      widest = std::max(widest, length);
      length = 0;
    } else if (b >= 0x20 && b != 0x7E && b != 0x7F && b != 0xED) {
      ++length;
    }
  }
  widest = std::max({widest, length, bar_width});

  int w = std::min(widest + 5, 76);
  int h = std::min(lines + ((buttons || t != 0) ? 6 : 3), 20);
  // Centres on 80 x 25 with 1-based positions: (80 - w) / 2 + 1 is (82 - w) / 2. "Hello" with an
  // OK button has a bar width of 10, so w is 15 and h is 7, placed at column 33, row 10.
  OpenWindow({static_cast<int16_t>((82 - w) / 2), static_cast<int16_t>((27 - h) / 2),
              static_cast<int16_t>(w), static_cast<int16_t>(h)},
             kFrameShadow, scheme);
  WindowRec* win = CurrentWindow();
  if (!title.empty()) {
    std::string line = "\x03\xED ";
    line += title;
    line += ' ';
    WriteAt(1, 0, line);
  }
  MoveCursorTo(1, 1);
  WriteWindowText(text, false);

  int16_t result = 0;
  if (buttons) {
    result = RunButtonBar(win->inner_height - 1, buttons, t);
    CloseCurrentWindow();
  } else if (t != 0) {
    DrawButton((w - 8) / 2, win->inner_height - 1, DoneButton, true);
    if (!Console().headless()) {
      // Widened to int first, since -32768 has no positive int16_t counterpart. Time passes in
      // steps of 50 ms, so 120 takes three steps; the tone's 20 ms and the 30 ms wait make up one
      // step.
      int span = t < 0 ? -static_cast<int>(t) : t;
      for (int elapsed = 0; !IsKeyWaiting() && elapsed < span; elapsed += 50) {
        if (t < 0) {
          PlayTone(880, 20);
          WaitMilliseconds(30);
        } else {
          WaitMilliseconds(50);
        }
      }
    }
    // IsKeyWaiting only peeks, so the key that ended the wait is still queued and has to be read
    // away below.
    CloseCurrentWindow();
    while (IsKeyWaiting()) WaitForKey();
  }
  return result;
}
