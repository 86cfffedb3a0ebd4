/*
 * Keeps a stack-like set of text windows, each drawn into its own cell buffer and copied from
 * there to the console. Opening a window reads the screen cells beneath it, keeps them for
 * closing, and makes the new window current; the text, bar and cursor routines then work on
 * whichever window is current. Coordinates pass from inner or 1-based values to buffer cells, and
 * cells outside the buffer are dropped. Closing writes the kept cells back, so overlapping windows
 * have to be closed in the reverse order of opening. The input field and the push buttons are
 * built on the same buffers.
 */
#include "glyphed/glyph_window.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "glyphed/glyph_event.h"
#include "platform/console_platform.h"

namespace {

// Row-major index without a bounds check: callers test InWindow first or stay within the size the
// window was opened with.
ScreenCell& CellAt(ScreenWindowRec& w, int column, int row) {
  return w.content[static_cast<std::size_t>(row * w.width + column)];
}

bool InWindow(const ScreenWindowRec& w, int column, int row) {
  return column >= 0 && column < w.width && row >= 0 && row < w.height;
}

void ShowRow(ScreenWindowRec& w, int row) {
  Console().write_cells(w.row + row, w.column, &w.content[static_cast<std::size_t>(row * w.width)],
                   w.width);
}

// With auto_refresh off, a series of cell writes stays in the buffer until somebody calls
// RefreshScreenWindow.
void RefreshIfAuto(ScreenWindowRec& w) {
  if (w.auto_refresh) RefreshScreenWindow(&w);
}

// Turns inner coordinates into buffer coordinates: 1 in a framed window, 0 in one without a frame.
int InnerOffsetX(const ScreenWindowRec& w) { return w.inner_left - w.column; }
int InnerOffsetY(const ScreenWindowRec& w) { return w.inner_top - w.row; }

// The buffer row of header, footer and status texts below the inner area.
int BottomLineRow(const ScreenWindowRec& w) {
  // A shadow takes the last buffer row. Height 10 with a shadow gives row 8, without one row 9; in
  // a framed window this is the row of the bottom frame.
  return w.height - 1 - ((w.flags & kWinShadow) ? 1 : 0);
}

// Writes a line text: a blank, then the text with '~' highlights, then blanks, over
// right limit + 1 cells from the first inner column, in the line colours.
void WriteLineText(ScreenWindowRec& w, int row, std::string_view text) {
  int start = (w.flags & kWinFrame) ? 1 : 0;
  // Width 20 with frame and shadow leaves a right limit of 19 - 2 - 2 = 15, so 16 cells between
  // the two frame columns.
  int cells = w.right_limit + 1;
  bool high = false;
  int col = 0;
  // The column counts on even when the cell is not drawn, so an overlong text is cut and the
  // padding loop below still ends.
  auto put = [&](uint8_t ch) {
    if (col < cells && InWindow(w, start + col, row))
      CellAt(w, start + col, row) = {ch, high ? HighAttr(w.line_colours) : NormalAttr(w.line_colours)};
    ++col;
  };
  put(' ');
  for (char c : text) {
    if (c == '~') {
      high = !high;
      continue;
    }
    put(static_cast<uint8_t>(c));
  }
  // An unpaired '~' must not carry its highlight into the padding.
  high = false;
  while (col < cells) put(' ');
}

// Draws frame, interior and shadow of a window's rectangle (buffer coordinates).
void DrawBox(ScreenWindowRec& w, int left, int top, int right, int bottom) {
  const ScreenUnitState& unit = ScreenUnit();
  const uint8_t frame_attr = HighAttr(w.frame_colours);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      // Later choices override earlier ones: blank, then desktop pattern, then frame. A framed
      // desktop window therefore keeps the pattern inside its border.
      ScreenCell cell{' ', frame_attr};
      if (w.flags & kWinDesktop) cell = {unit.desktop_char, unit.desktop_attr};
      if (w.flags & kWinFrame) {
        bool t = r == top, b = r == bottom, l = c == left, rt = c == right;
        if (t && l) cell = {kFrameTopLeft, frame_attr};
        else if (t && rt) cell = {kFrameTopRight, frame_attr};
        else if (b && l) cell = {kFrameBottomLeft, frame_attr};
        else if (b && rt) cell = {kFrameBottomRight, frame_attr};
        else if (t || b) cell = {kFrameHorizontal, frame_attr};
        else if (l || rt) cell = {kFrameVertical, frame_attr};
      }
      if (InWindow(w, c, r)) CellAt(w, c, r) = cell;
    }
  }
  // The shadow lies one row down and two columns right of the box. Only attributes change, so the
  // characters beneath remain readable through it.
  if (w.flags & kWinShadow) {
    for (int r = top + 1; r <= bottom + 1; ++r)
      for (int c = right + 1; c <= right + 2; ++c)
        if (InWindow(w, c, r)) CellAt(w, c, r).attr = 0x08;
    for (int c = left + 2; c <= right + 2; ++c)
      if (InWindow(w, c, bottom + 1)) CellAt(w, c, bottom + 1).attr = 0x08;
  }
}

void SetBarAttr(ScreenWindowRec& w, int column, int row, int count, uint8_t attr) {
  // With a frame, inner column 1 is already buffer column 1, because the border occupies column 0;
  // without one, both positions have to drop by one.
  if (!(w.flags & kWinFrame)) {
    --column;
    --row;
  }
  for (int i = 0; i < count; ++i)
    if (InWindow(w, column + i, row)) CellAt(w, column + i, row).attr = attr;
  RefreshIfAuto(w);
}

}  // namespace

ScreenUnitState& ScreenUnit() {
  // Built on the first call and shared by all routines here, so there is no start-up order to
  // observe.
  static ScreenUnitState state;
  return state;
}

void MakeWindowCurrent(ScreenWindowRec* window) { ScreenUnit().current = window; }

void InitScreenUnit() {
  // Replacing the state frees the window records without writing their saved cells back; pointers
  // held to them are invalid afterwards.
  ScreenUnit() = ScreenUnitState{};
}

bool IsWindowOpen(const ScreenWindowRec* window) {
  if (!window) return false;
  // Only addresses are compared and the argument is not dereferenced, so a pointer to a window
  // closed earlier may be passed.
  for (const auto& w : ScreenUnit().open_windows)
    if (w.get() == window) return true;
  return false;
}

ScreenWindowRec* OpenScreenWindow(int column, int row, int width, int height, uint16_t flags,
                                  std::string_view title) {
  ScreenUnitState& unit = ScreenUnit();
  // Without a delay no window animates, whatever its flags.
  if (unit.explode_delay == 0) flags &= static_cast<uint16_t>(~(kWinExplode | kWinExplodeCells));
  auto owned = std::make_unique<ScreenWindowRec>();
  ScreenWindowRec& w = *owned;
  w.column = column - 1;
  w.row = row - 1;
  w.width = width;
  w.height = height;
  w.inner_left = w.column;
  w.inner_top = w.row;
  w.right_limit = width - 1;
  w.bottom_limit = height - 1;
  w.flags = flags;
  // Colours are copied at opening; later changes of the unit defaults affect only windows opened
  // after them.
  w.text_colours = w.frame_colours = unit.default_colours;
  w.line_colours = unit.default_line_colours;
  w.field_colours = unit.default_field_colours;
  w.previous = unit.current;
  Console().get_cursor_pos(w.saved_cursor_row, w.saved_cursor_col);
  w.content.resize(static_cast<std::size_t>(width * height));
  // The content starts as a copy of the screen, which lets the shadow darken the real characters
  // beneath it.
  for (int r = 0; r < height; ++r)
    Console().read_cells(w.row + r, w.column, &w.content[static_cast<std::size_t>(r * width)], width);
  w.save_under = w.content;
  ScreenUnit().open_windows.push_back(std::move(owned));
  unit.current = &w;

  // The limits become the box's last column and row here; the frame takes its share only after the
  // drawing, since DrawBox needs the outer edges.
  if (flags & kWinShadow) {
    w.right_limit -= 2;
    w.bottom_limit -= 1;
  }
  const int rl = w.right_limit, bl = w.bottom_limit;
  if ((flags & (kWinExplode | kWinExplodeCells)) && unit.explode_delay > 0) {
    // Ever larger rectangles around the centre until the full size is reached.
    int left = rl / 2, right = rl / 2, top = bl / 2, bottom = bl / 2;
    if (!(flags & kWinFrame)) right = left - 1;  // no cell at first without a frame
    // The longer side moves in bigger steps so that both sides finish at about the same time:
    // limits of 60 by 10 give steps of 6 columns and 1 row.
    const int step_x = rl >= bl ? std::max(1, rl / std::max(1, bl)) : 1;
    const int step_y = bl > rl ? std::max(1, bl / std::max(1, rl)) : 1;
    while (left > 0 || right < rl || top > 0 || bottom < bl) {
      // With kWinExplodeCells alone, the box first grows to its full width one column per side,
      // and only then in height.
      bool widen = left > 0 || right < rl;
      if ((flags & kWinExplode) || widen) {
        int dx = (flags & kWinExplode) ? step_x : 1;
        left = std::max(0, left - dx);
        right = std::min(rl, right + dx);
      }
      if ((flags & kWinExplode) || !widen) {
        int dy = (flags & kWinExplode) ? step_y : 1;
        top = std::max(0, top - dy);
        bottom = std::min(bl, bottom + dy);
      }
      // Each stage starts again from the saved screen; otherwise the shadow of the smaller box
      // would remain inside the larger one.
      w.content = w.save_under;
      DrawBox(w, left, top, right, bottom);
      RefreshScreenWindow(&w);
      Console().refresh(true);
      Console().sleep_ms(unit.explode_delay, nullptr);
    }
    w.content = w.save_under;
  }
  DrawBox(w, 0, 0, rl, bl);
  if (flags & kWinFrame) {
    if (!title.empty()) {
      std::string text = " ";
      text += title;
      text += ' ';
      int length = static_cast<int>(text.size());
      // A title that does not fit between the corners is left out, not cut. With a limit of 30 and
      // the title "Size" (6 cells with its blanks), centring starts at column 12 and the
      // right-hand position at column 23.
      if (length <= rl) {
        int at = (flags & kWinCentredTitle) ? rl / 2 - length / 2 : rl - length - 1;
        uint8_t attr = (flags & kWinTitleNormal) ? NormalAttr(unit.default_colours)
                                                 : HighAttr(unit.default_colours);
        for (int i = 0; i < length; ++i)
          if (InWindow(w, at + i, 0)) CellAt(w, at + i, 0) = {static_cast<uint8_t>(text[i]), attr};
      }
    }
    w.right_limit -= 2;
    w.bottom_limit -= 2;
    w.inner_left += 1;
    w.inner_top += 1;
  }
  w.cursor_col = 0;
  w.cursor_row = 0;
  RefreshScreenWindow(&w);
  return &w;
}

void CloseScreenWindow(ScreenWindowRec* window) {
  // A null pointer or a window already closed is ignored, so closing twice does no harm.
  if (!IsWindowOpen(window)) return;
  for (int r = 0; r < window->height; ++r)
    Console().write_cells(window->row + r, window->column,
                     &window->save_under[static_cast<std::size_t>(r * window->width)],
                     window->width);
  // Read before the erase below, which frees the record.
  ScreenWindowRec* previous = window->previous;
  auto& windows = ScreenUnit().open_windows;
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [&](const auto& w) { return w.get() == window; }),
                windows.end());
  // The previous window may have been closed meanwhile: then no window is current.
  ScreenUnit().current = IsWindowOpen(previous) ? previous : nullptr;
  // Windows opened from the closed one lose their link, so that no later close follows a pointer
  // to freed memory.
  for (auto& w : windows)
    if (w->previous == window) w->previous = nullptr;
}

void RefreshScreenWindow(ScreenWindowRec* window) {
  if (!IsWindowOpen(window)) return;
  // The whole rectangle is written, shadow included, and covers any window lying above it.
  for (int r = 0; r < window->height; ++r) ShowRow(*window, r);
}

void ClearScreenWindow() {
  ScreenWindowRec* w = CurrentScreenWindow();
  if (!w) return;
  int x0 = InnerOffsetX(*w), y0 = InnerOffsetY(*w);
  for (int r = 0; r <= w->bottom_limit; ++r)
    for (int c = 0; c <= w->right_limit; ++c)
      if (InWindow(*w, x0 + c, y0 + r)) CellAt(*w, x0 + c, y0 + r).ch = ' ';
  RefreshIfAuto(*w);
}

void WriteHeaderLine(std::string_view text) {
  ScreenWindowRec* w = CurrentScreenWindow();
  if (!w) return;
  WriteLineText(*w, 0, text);
  // Each call moves the inner area down one more row, so a window gets its header once.
  w->inner_top += 1;
  RefreshScreenWindow(w);
}

void WriteFooterLine(std::string_view text) {
  ScreenWindowRec* w = CurrentScreenWindow();
  if (!w) return;
  WriteLineText(*w, BottomLineRow(*w), text);
  // Without a frame the footer uses up the last inner row, and a cursor standing there is moved
  // up. In a framed window it replaces part of the bottom border and costs no inner row. Later
  // changes of the text belong in SetStatusLine, which leaves the limits alone.
  if (!(w->flags & kWinFrame)) {
    w->bottom_limit -= 1;
    if (w->cursor_row > w->bottom_limit) w->cursor_row = w->bottom_limit;
  }
  RefreshScreenWindow(w);
}

void SetStatusLine(ScreenWindowRec* window, std::string_view text, bool keep) {
  if (!IsWindowOpen(window)) return;
  int row = BottomLineRow(*window);
  WriteLineText(*window, row, text);
  // Just this one row is sent to the console.
  ShowRow(*window, row);
  // The copy keeps its '~' marks, so it can be handed back to SetStatusLine as it is.
  if (keep) ScreenUnit().saved_status_line = std::string(text.substr(0, 255));
}

void WriteScreenTextAt(int column, int row, std::string_view text) {
  ScreenWindowRec* w = CurrentScreenWindow();
  if (!w || row < 0 || row >= w->height) return;
  // Text stops at the last inner column and does not wrap.
  int last = InnerOffsetX(*w) + w->right_limit;
  bool high = false;
  int col = column;
  for (char c : text) {
    if (c == '~') {
      high = !high;
      continue;
    }
    if (col > last) break;
    if (InWindow(*w, col, row))
      CellAt(*w, col, row) = {static_cast<uint8_t>(c),
                              high ? HighAttr(w->text_colours) : NormalAttr(w->text_colours)};
    ++col;
  }
  // The cursor is left behind the last character written, converted to inner coordinates; the
  // screen cursor itself moves only through PlaceScreenCursor.
  w->cursor_col = col - InnerOffsetX(*w);
  w->cursor_row = row - InnerOffsetY(*w);
  RefreshIfAuto(*w);
}

void PutCell(int column, int row, uint8_t ch) {
  ScreenWindowRec* w = CurrentScreenWindow();
  if (!w) return;
  // Character 0xB0 is drawn in the highlight colour, everything else in the normal text colour.
  PutCellAttr(column, row, ch, ch == 0xB0 ? HighAttr(w->text_colours) : NormalAttr(w->text_colours));
}

void PutCellAttr(int column, int row, uint8_t ch, uint8_t attr) {
  ScreenWindowRec* w = CurrentScreenWindow();
  if (!w || !InWindow(*w, column, row)) return;
  CellAt(*w, column, row) = {ch, attr};
  RefreshIfAuto(*w);
}

void BarOn(int column, int row, int count) {
  ScreenWindowRec* w = CurrentScreenWindow();
  if (!w) return;
  SetBarAttr(*w, column, row, count == 0 ? w->right_limit + 1 : count,
             HighAttr(ScreenUnit().bar_colours));
}

void BarOff(int column, int row, int count) {
  ScreenWindowRec* w = CurrentScreenWindow();
  if (!w) return;
  SetBarAttr(*w, column, row, count == 0 ? w->right_limit + 1 : count,
             NormalAttr(ScreenUnit().bar_colours));
}

void PaintAttr(int column, int row, int count, uint8_t attr) {
  ScreenWindowRec* w = CurrentScreenWindow();
  if (!w) return;
  // A count of 0 covers two cells fewer here than it does for the bars.
  SetBarAttr(*w, column, row, count == 0 ? w->right_limit - 1 : count, attr);
}

void GotoWindowXY(int column, int row) {
  ScreenWindowRec* w = CurrentScreenWindow();
  if (!w) return;
  w->cursor_col = column - 1;
  w->cursor_row = row - 1;
  PlaceScreenCursor(w);
}

void PlaceScreenCursor(ScreenWindowRec* window) {
  if (!window) return;
  // Uses the inner origin, so the row that a header has taken is allowed for.
  Console().set_cursor_pos(window->inner_top + window->cursor_row, window->inner_left + window->cursor_col);
}

void SetScreenCursorShape(int shape) {
  if (shape < 0) {
    Console().set_cursor_type(0, 0, false);
    return;
  }
  Console().set_cursor_type((shape >> 8) & 0xFF, shape & 0xFF, true);
}

void MoveBytes(const void* source, void* destination, std::size_t count) {
  // memmove, because source and destination may overlap.
  std::memmove(destination, source, count);
}

int VisibleWidth(std::string_view text) {
  // "~A~bc" has 5 bytes, 2 of them marks, and so a visible width of 3.
  return static_cast<int>(text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), '~')));
}

std::string PadVisible(std::string_view text, int width) {
  std::string out(text);
  int visible = VisibleWidth(text);
  // A text that is already wider is returned uncut.
  if (visible < width) out.append(static_cast<std::size_t>(width - visible), ' ');
  return out;
}

std::string EditField(int column, int row, int width, std::string_view text,
                      bool clear_on_first_key, bool& cancelled) {
  // The loop redraws the field, waits for one event and applies it. Enter accepts the text; Esc
  // restores the original and sets cancelled. Tab and a press on another row also end the field,
  // and with clear_on_first_key they return an empty text while cancelled stays false.
  cancelled = false;
  ScreenWindowRec* w = CurrentScreenWindow();
  const std::string original(text);
  std::string value(text);
  if (!w) return value;
  // While this is set, the preset text is highlighted and the first typed character replaces it;
  // any other event merely ends the state.
  bool awaiting_first = clear_on_first_key;
  int pos = static_cast<int>(value.size()) + 1;  // 1-based cursor position
  // The insert mode is kept in the window, so it carries over to the next field edited there.
  auto cursor_shape = [&] { SetScreenCursorShape(w->insert_mode ? 0x0C0F : 0x010F); };
  cursor_shape();
  for (;;) {
    for (int i = 0; i < width; ++i) {
      ScreenCell cell;
      if (i < static_cast<int>(value.size())) {
        cell.ch = static_cast<uint8_t>(value[static_cast<std::size_t>(i)]);
        cell.attr = awaiting_first ? HighAttr(w->line_colours) : NormalAttr(w->field_colours);
      } else {
        cell = {0xB1, HighAttr(w->field_colours)};
      }
      if (InWindow(*w, column + i, row)) CellAt(*w, column + i, row) = cell;
    }
    RefreshScreenWindow(w);
    Console().set_cursor_pos(w->row + row, w->column + column + pos - 1);
    InputEventRec ev = ReadEvent();
    bool first = awaiting_first;
    awaiting_first = false;
    bool done = false;
    if (ev.kind == kEventMouse) {
      // A press on these three cells of screen row 24 counts as cancel.
      if (ev.row == 24 && ev.column >= 69 && ev.column <= 71) {
        cancelled = true;
        value = original;
        done = true;
      } else if (ev.row != w->row + row) {
        if (clear_on_first_key) value.clear();
        done = true;
      } else if (ev.column >= w->column + column) {
        // A press behind the text puts the cursor just after its last character: 5 characters and
        // a press on the 21st cell give position 6.
        pos = std::min(ev.column - (w->column + column) + 1, static_cast<int>(value.size()) + 1);
      }
    } else if (ev.character == 0x1B) {
      cancelled = true;
      value = original;
      done = true;
    } else if (ev.character == 0x0D) {
      done = true;
    } else if (ev.character == 0x09) {
      if (clear_on_first_key) value.clear();
      done = true;
    } else if (ev.character == 0x08) {
      if (pos > 1) {
        // The position is 1-based, so the character left of the cursor has index pos - 2.
        value.erase(static_cast<std::size_t>(pos - 2), 1);
        --pos;
      }
    } else if (ev.character == 0) {
      // PC scan codes: Home, End, Left, Right, Ins and Del. The position may reach one past the
      // text, where typing appends.
      switch (ev.code) {
        case 0x47: pos = 1; break;
        case 0x4F: pos = static_cast<int>(value.size()) + 1; break;
        case 0x4B: if (pos > 1) --pos; break;
        case 0x4D: if (pos <= static_cast<int>(value.size())) ++pos; break;
        case 0x52:
          w->insert_mode = !w->insert_mode;
          cursor_shape();
          break;
        case 0x53:
          if (pos <= static_cast<int>(value.size())) value.erase(static_cast<std::size_t>(pos - 1), 1);
          break;
        default: break;
      }
    } else if (ev.character >= 0x20 && pos <= width) {
      if (first) {
        value.clear();
        pos = 1;
      }
      char c = static_cast<char>(ev.character);
      if (w->insert_mode || pos > static_cast<int>(value.size())) {
        // A full field takes no insertion; continue also skips the cursor step below.
        if (static_cast<int>(value.size()) < width) value.insert(static_cast<std::size_t>(pos - 1), 1, c);
        else continue;
      } else {
        value[static_cast<std::size_t>(pos - 1)] = c;
      }
      ++pos;
    }
    if (done) break;
  }
  SetScreenCursorShape(-1);
  if (static_cast<int>(value.size()) > width) value.resize(static_cast<std::size_t>(width));
  for (int i = 0; i < width; ++i)
    if (InWindow(*w, column + i, row)) CellAt(*w, column + i, row) = {' ', NormalAttr(w->frame_colours)};
  // WriteScreenTextAt draws into the current window, so the field's window is made current for
  // that call and the former one put back.
  ScreenWindowRec* keep = ScreenUnit().current;
  ScreenUnit().current = w;
  WriteScreenTextAt(column, row, value);
  RefreshScreenWindow(w);
  ScreenUnit().current = keep;
  return value;
}

namespace {

// hotkey_column and label_after together cover the label from its hotkey to its end: in "   OK   "
// the O is cell 4 and 4 cells follow.
struct ButtonLook {
  const char* label;
  int width;          // label + shadow column
  int hotkey_column;  // 1-based
  int label_after;
};

ButtonLook LookOf(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::kOk: return {"   OK   ", 9, 4, 4};
    case ButtonKind::kYes: return {"   Yes   ", 10, 4, 5};
    case ButtonKind::kNo: return {"   No   ", 9, 4, 4};
    case ButtonKind::kCancel: return {" Cancel ", 9, 2, 6};
  }
  return {"", 0, 0, 0};
}

PushButton OpenPushButton(int column, int row, ButtonKind kind) {
  ButtonLook look = LookOf(kind);
  ScreenUnitState& unit = ScreenUnit();
  uint16_t saved = unit.default_colours;
  // OpenScreenWindow takes its colours from the defaults, so they are swapped for the call and
  // restored straight after it. The button also becomes the current window; a caller that goes on
  // writing to its dialog must make that current again.
  unit.default_colours = 0x7021;
  PushButton button;
  button.kind = kind;
  button.window = OpenScreenWindow(column, row, look.width, 2, 0, "");
  unit.default_colours = saved;
  button.hotkey_column = look.hotkey_column;
  button.label_after = look.label_after;
  button.label_width = look.width - 1;
  ScreenWindowRec& w = *button.window;
  uint8_t normal = NormalAttr(w.text_colours), high = HighAttr(w.text_colours);
  for (int i = 0; i < button.label_width; ++i)
    CellAt(w, i, 0) = {static_cast<uint8_t>(look.label[i]), normal};
  // Half blocks to the right of the label and below it form the shadow; the first cell of the
  // lower row stays blank, which offsets it.
  CellAt(w, look.width - 1, 0) = {0xDC, high};
  CellAt(w, 0, 1) = {' ', high};
  for (int i = 1; i < look.width; ++i) CellAt(w, i, 1) = {0xDF, high};
  RefreshScreenWindow(&w);
  return button;
}

void PaintButton(const PushButton& button, uint8_t hotkey_attr, uint8_t label_attr) {
  ScreenWindowRec* w = button.window;
  // A button whose window has been closed is skipped; otherwise only attributes change, never the
  // label.
  if (!IsWindowOpen(w)) return;
  int hot = button.hotkey_column - 1;
  CellAt(*w, hot, 0).attr = hotkey_attr;
  for (int i = 1; i <= button.label_after && hot + i < w->width; ++i) CellAt(*w, hot + i, 0).attr = label_attr;
  RefreshScreenWindow(w);
}

}  // namespace

PushButton OpenOkButton(int column, int row) { return OpenPushButton(column, row, ButtonKind::kOk); }
PushButton OpenButton(int column, int row, ButtonKind kind) { return OpenPushButton(column, row, kind); }
void FocusButton(const PushButton& button) { PaintButton(button, 0x2E, 0x2F); }
void UnfocusButton(const PushButton& button) { PaintButton(button, 0x20, 0x21); }

bool ButtonHit(const PushButton& button, int column, int row) {
  const ScreenWindowRec* w = button.window;
  // The shadow column and the lower row do not count as a hit. The window is read directly, so it
  // must still be open.
  return w && row == w->row && column >= w->column && column < w->column + button.label_width;
}
