#include "console/text_editor.h"

#include <algorithm>

#include "console/console_windows.h"
#include "console/keyboard.h"
#include "platform/console_platform.h"

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// The start of the line that holds `pos`: just after the preceding LF, or 0.
std::size_t LineStartOf(std::string_view text, std::size_t pos) {
  while (pos > 0 && text[pos - 1] != kLf) --pos;
  return pos;
}

// The end of the line that holds `pos`: its CR, or the text end.
std::size_t LineEndOf(std::string_view text, std::size_t pos) {
  std::size_t cr = text.find(kCr, pos);
  return cr == std::string_view::npos ? text.size() : cr;
}

// The rows a line takes: one when it fits, else one per started piece of `width`.
std::size_t RowsOfLine(std::string_view text, std::size_t line_start, std::size_t width) {
  std::size_t length = LineEndOf(text, line_start) - line_start;
  if (length <= width) return 1;
  return length / width + (length % width != 0 ? 1 : 0);
}

// The start of the displayed row after the row starting at `row`; `row` itself when there is
// none. Past a last line whose length is a multiple of the width lies one more row (empty),
// where the cursor at the text end stands.
std::size_t NextRowStart(std::string_view text, std::size_t row, std::size_t width) {
  std::size_t end = LineEndOf(text, row);
  if (row + width < end) return row + width;
  if (end < text.size()) return std::min(end + 2, text.size());
  if (row + width == end) return end;
  return row;
}

// The start of the displayed row before the row starting at `row`; `row` when it is the first.
std::size_t PrevRowStart(std::string_view text, std::size_t row, std::size_t width) {
  std::size_t start = LineStartOf(text, row);
  if (row > start) return row - std::min(width, row - start);
  if (row == 0) return row;
  std::size_t prev_end = row >= 2 ? row - 2 : 0;
  std::size_t prev_start = LineStartOf(text, prev_end);
  std::size_t length = prev_end - prev_start;
  std::size_t last_piece = length == 0 ? 0 : (length - 1) / width;
  return prev_start + last_piece * width;
}

// The displayed row of the cursor, counted from the row starting at `top` (negative above it).
long RowFromTop(std::string_view text, std::size_t top, std::size_t cursor, std::size_t width) {
  std::size_t cursor_line = LineStartOf(text, cursor);
  std::size_t top_line = LineStartOf(text, top);
  long cursor_piece = static_cast<long>((cursor - cursor_line) / width);
  long top_piece = static_cast<long>((top - top_line) / width);
  if (cursor_line == top_line) return cursor_piece - top_piece;
  std::size_t from = std::min(cursor_line, top_line);
  std::size_t to = std::max(cursor_line, top_line);
  long rows = 0;
  for (std::size_t line = from; line < to; line = LineEndOf(text, line) + 2) {
    rows += static_cast<long>(RowsOfLine(text, line, width));
  }
  return cursor_line > top_line ? rows - top_piece + cursor_piece : -(rows - cursor_piece + top_piece);
}

// The column limit of the displayed row starting at `row`: its last character, or its CR or
// the text end when the row is the line's last piece and not full.
std::size_t ClampToRow(std::string_view text, std::size_t row, std::size_t column,
                       std::size_t width) {
  std::size_t row_length = LineEndOf(text, row) - row;
  return row + std::min(column, std::min(row_length, width - 1));
}

// Every line break becomes one CR LF pair, so that a step, a deletion or an overwrite never
// splits a pair or takes the character behind a lone CR with it.
void NormaliseLineBreaks(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == kCr) {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == kLf) ++i;
    } else if (c == kLf) {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  text.swap(out);
}

// What the editor needs of the current window.
struct EditorFrame {
  int left = 0, top = 0;          // 0-based screen cell of the first inner cell
  int width = 1, height = 1;      // inner size
  ScreenCell fill;                // fill character in the plain-text attribute
  uint8_t text_attr = 0x07;       // highlight state 0
  uint8_t frame_attr = 0x07;      // state 2
  uint8_t mark_attr = 0x07;       // state 5
};

EditorFrame CurrentEditorFrame() {
  EditorFrame frame;
  const WindowRec* window = CurrentWindow();
  const uint8_t* scheme = ColourSchemes[window->scheme];
  // The inner area starts one cell in from the corner of a framed window.
  int inset = (window->frame_style == kFrameSingle || window->frame_style == kFrameShadow) ? 1 : 0;
  frame.left = window->column + inset;
  frame.top = window->row + inset;
  frame.width = std::max<int>(1, window->inner_width);
  frame.height = std::max<int>(1, window->inner_height);
  frame.text_attr = scheme[1];
  frame.frame_attr = scheme[1 + 2];
  frame.mark_attr = scheme[1 + 5];
  frame.fill = ScreenCell{scheme[0], scheme[1]};
  return frame;
}

void SetEditorCursorShape(const EditorMode& mode) {
  if (mode.insert) {
    SetCursorShape(12, 15);
  } else {
    SetCursorShape(1, 15);
  }
}

struct EditorView {
  std::string& text;
  uint16_t maximum;
  EditorMode& mode;
  EditorFrame frame;
  std::size_t width;
  std::size_t cursor = 0;
  std::size_t top = 0;          // first shown offset, always a row start
  long rows_above = 0;          // displayed rows above the view
  std::size_t shown_end = 0;    // the offset after the last shown character
  bool redraw = true;

  // Moves the view one row at a time until the cursor's row is inside it.
  void LocateCursorInView() {
    long row = RowFromTop(text, top, cursor, width);
    while (row < 0) {
      std::size_t prev = PrevRowStart(text, top, width);
      if (prev == top) break;
      top = prev;
      --rows_above;
      ++row;
      redraw = true;
    }
    while (row >= frame.height) {
      std::size_t next = NextRowStart(text, top, width);
      if (next == top) break;
      top = next;
      ++rows_above;
      --row;
      redraw = true;
    }
  }

  // Writes the text cells as they are: a '~' or a control byte of a description is shown,
  // never taken as a writer code.
  void RedrawEditorView() {
    std::size_t pos = top;
    std::size_t end = LineEndOf(text, pos);
    bool done = false;
    ScreenCell row_cells[kScreenCols];
    shown_end = top;
    for (int row = 0; row < frame.height; ++row) {
      int count = 0;
      if (!done) {
        std::size_t n = std::min(width, end - pos);
        for (std::size_t i = 0; i < n && count < kScreenCols; ++i) {
          row_cells[count++] = ScreenCell{static_cast<uint8_t>(text[pos + i]), frame.text_attr};
        }
        shown_end = pos + n;
        if (pos + width < end) {
          pos += width;
        } else if (end < text.size()) {
          pos = end + 2;
          end = LineEndOf(text, pos);
        } else {
          done = true;
        }
      }
      Console().write_cells(frame.top + row, frame.left, row_cells, count);
      Console().write_cell_repeated(frame.top + row, frame.left + count, frame.fill, frame.width - count);
    }
    redraw = false;
  }

  void DrawFrameMarks() {
    int right = frame.left + frame.width;
    ScreenCell side{0xB3, frame.frame_attr};
    ScreenCell up = rows_above > 0 ? ScreenCell{0x18, frame.mark_attr} : side;
    ScreenCell down = shown_end < text.size() ? ScreenCell{0x19, frame.mark_attr} : side;
    Console().write_cells(frame.top, right, &up, 1);
    Console().write_cells(frame.top + frame.height - 1, right, &down, 1);
  }

  void ShowPositionAndCursor() {
    long row = RowFromTop(text, top, cursor, width);
    int column = static_cast<int>((cursor - LineStartOf(text, cursor)) % width) + 1;
    std::string position = "\x12\x7F\xCD\xCD[\xED";
    position += FormatRowCol(column, static_cast<int>(rows_above + row + 1));
    position += "\xED]\xCD";
    WriteAt(1, 0, position);
    MoveCursorTo(column, static_cast<int>(row) + 1);
    PlaceHardwareCursor();
  }

  // An edit before the view's top shifts the text under it: the view then starts at the
  // edited row, and the rows above it are counted again.
  void KeepViewOnRowStart(std::size_t edited) {
    redraw = true;
    if (edited >= top) return;
    std::size_t line = LineStartOf(text, edited);
    std::size_t piece = std::min((edited - line) / width, RowsOfLine(text, line, width) - 1);
    top = line + piece * width;
    rows_above = RowFromTop(text, 0, top, width);
  }

  void Remove(std::size_t from, std::size_t to) {
    if (to <= from) return;
    text.erase(from, to - from);
    KeepViewOnRowStart(from);
  }

  bool Insert(std::size_t at, std::string_view bytes) {
    if (text.size() + bytes.size() > maximum) {
      BeepError();
      return false;
    }
    text.insert(at, bytes);
    KeepViewOnRowStart(at);
    return true;
  }

  void TypeCharacter(char c) {
    bool on_text = cursor < text.size() && text[cursor] != kCr;
    if (!mode.insert && on_text) {
      text[cursor] = c;
      redraw = true;
    } else {
      // Insert mode, and overwrite at the text end or on a line break, where replacing would
      // lose the character or break the CR LF pair.
      Insert(cursor, std::string_view(&c, 1));
    }
    cursor = StepRightInText(text, cursor);
  }

  void KeyEnter() {
    if (mode.insert || cursor == text.size()) {
      if (Insert(cursor, "\r\n")) cursor += 2;
    } else {
      cursor = MoveToLineStart(text, LineDownInText(text, cursor, frame.width));
    }
  }

  void KeyCtrlY() {
    if (text.empty()) return;
    std::size_t start = MoveToLineStart(text, cursor);
    std::size_t end = start + VisibleLineLength(text, start, frame.width);
    if (end < text.size() && text[end] == kCr) end = std::min(end + 2, text.size());
    Remove(start, end);
    cursor = start;
  }

  // Carries out one key; false for the keys that end the editor.
  bool HandleKey(uint16_t key) {
    const int w = frame.width;
    switch (key) {
      case kKeyLeft: cursor = StepLeftInText(text, cursor); break;
      case kKeyRight: cursor = StepRightInText(text, cursor); break;
      case kKeyUp: cursor = LineUpInText(text, cursor, w); break;
      case kKeyDown: cursor = LineDownInText(text, cursor, w); break;
      case kKeyCtrlLeft: cursor = WordLeftInText(text, cursor); break;
      case kKeyCtrlRight: cursor = WordRightInText(text, cursor); break;
      case kKeyHome: {
        std::size_t start = LineStartOf(text, cursor);
        cursor = start + (cursor - start) / width * width;
        break;
      }
      case kKeyEnd: cursor = MoveToLineEndInWindow(text, cursor, w); break;
      case kKeyPgUp:
        for (int i = 0; i < frame.height - 1 && cursor > 0; ++i) cursor = LineUpInText(text, cursor, w);
        break;
      case kKeyPgDn:
        for (int i = 0; i < frame.height - 1 && cursor < text.size(); ++i) {
          cursor = LineDownInText(text, cursor, w);
        }
        break;
      case kKeyCtrlHome: cursor = 0; break;
      case kKeyCtrlEnd: cursor = text.size(); break;
      case kKeyCtrlPgDn:
        if (rows_above > 0) {
          top = PrevRowStart(text, top, width);
          --rows_above;
          redraw = true;
        }
        break;
      case kKeyCtrlPgUp:
        if (shown_end < text.size() && RowFromTop(text, top, cursor, width) > 0) {
          top = NextRowStart(text, top, width);
          ++rows_above;
          redraw = true;
        }
        break;
      case kKeyIns:
        mode.insert = !mode.insert;
        SetEditorCursorShape(mode);
        break;
      case kKeyDel:
        if (cursor < text.size()) Remove(cursor, StepRightInText(text, cursor));
        break;
      case kKeyBackspace:
        if (cursor > 0 && !text.empty()) {
          std::size_t to = cursor;
          cursor = StepLeftInText(text, cursor);
          Remove(cursor, to);
        }
        break;
      case kKeyCtrlT: Remove(cursor, WordRightInText(text, cursor)); break;
      case kKeyCtrlW: {
        std::size_t from = WordLeftInText(text, cursor);
        Remove(from, cursor);
        cursor = from;
        break;
      }
      case kKeyCtrlY: KeyCtrlY(); break;
      case kKeyEnter: KeyEnter(); break;
      case kKeyEsc:
      case kKeyF2:
      case kKeyF3: return false;
      default:
        if ((key & 0xFF) >= 0x20) TypeCharacter(static_cast<char>(key & 0xFF));
        break;
    }
    return true;
  }
};

}  // namespace

std::size_t StepRightInText(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  return std::min(pos + (text[pos] == kCr ? 2 : 1), text.size());
}

std::size_t StepLeftInText(std::string_view text, std::size_t pos) {
  if (pos == 0) return 0;
  std::size_t step = text[pos - 1] == kLf ? 2 : 1;
  return pos >= step ? pos - step : 0;
}

std::size_t MoveToLineStart(std::string_view text, std::size_t pos) {
  return LineStartOf(text, std::min(pos, text.size()));
}

std::size_t MoveToLineEndInWindow(std::string_view text, std::size_t pos, int width) {
  std::size_t w = static_cast<std::size_t>(std::max(1, width));
  std::size_t start = LineStartOf(text, pos);
  std::size_t row = start + (pos - start) / w * w;
  return std::min(LineEndOf(text, pos), std::max(pos, row + w - 1));
}

std::size_t WordRightInText(std::string_view text, std::size_t pos) {
  std::size_t n = text.size();
  while (pos < n && text[pos] == ' ') ++pos;
  while (pos < n && text[pos] != ' ' && text[pos] != kCr) ++pos;
  if (pos < n && text[pos] == kCr) pos = std::min(pos + 2, n);
  while (pos < n && text[pos] == ' ') ++pos;
  return pos;
}

std::size_t WordLeftInText(std::string_view text, std::size_t pos) {
  pos = std::min(pos, text.size());
  while (pos > 0 && (text[pos - 1] == ' ' || text[pos - 1] == kLf || text[pos - 1] == kCr)) --pos;
  while (pos > 0 && text[pos - 1] != ' ' && text[pos - 1] != kLf) --pos;
  return pos;
}

namespace {

// The cursor's displayed row: the offset where that row starts and the column within it.
struct RowPlace {
  std::size_t width, row, column;
};

RowPlace RowPlaceOf(std::string_view text, std::size_t pos, int width) {
  std::size_t w = static_cast<std::size_t>(std::max(1, width));
  pos = std::min(pos, text.size());
  std::size_t column = (pos - LineStartOf(text, pos)) % w;
  return {w, pos - column, column};
}

}  // namespace

std::size_t LineDownInText(std::string_view text, std::size_t pos, int width) {
  RowPlace at = RowPlaceOf(text, pos, width);
  std::size_t next = NextRowStart(text, at.row, at.width);
  if (next == at.row) return text.size();  // the text's last row
  return ClampToRow(text, next, at.column, at.width);
}

std::size_t LineUpInText(std::string_view text, std::size_t pos, int width) {
  RowPlace at = RowPlaceOf(text, pos, width);
  if (at.row == 0) return std::min(pos, text.size());
  return ClampToRow(text, PrevRowStart(text, at.row, at.width), at.column, at.width);
}

std::size_t VisibleLineLength(std::string_view text, std::size_t pos, int width) {
  pos = std::min(pos, text.size());
  std::size_t w = static_cast<std::size_t>(std::max(0, width));
  long cr = IndexOfCr(text, pos, w);
  return cr >= 0 ? static_cast<std::size_t>(cr) - pos : std::min(w, text.size() - pos);
}

long IndexOfCr(std::string_view text, std::size_t pos, std::size_t count) {
  for (std::size_t i = pos; i < text.size() && i < pos + count; ++i) {
    if (text[i] == kCr) return static_cast<long>(i);
  }
  return -1;
}

std::string FormatRowCol(int column, int row) {
  auto right3 = [](int value) {
    std::string digits = std::to_string(value);
    return digits.size() < 3 ? std::string(3 - digits.size(), ' ') + digits : digits;
  };
  return right3(column) + ":" + right3(row);
}

uint16_t EditTextBuffer(std::string& text, uint16_t maximum, EditorMode& mode) {
  if (CurrentWindow() == nullptr) return kKeyEsc;  // nowhere to edit: as if cancelled
  NormaliseLineBreaks(text);
  EditorView view{text, maximum, mode, CurrentEditorFrame(), 1};
  view.width = static_cast<std::size_t>(view.frame.width);
  SetEditorCursorShape(mode);
  for (;;) {
    view.LocateCursorInView();
    if (view.redraw) view.RedrawEditorView();
    view.DrawFrameMarks();
    view.ShowPositionAndCursor();
    uint16_t key = WaitForKey();
    if (!view.HandleKey(key)) {
      SetCursorShape(-1, 0);
      return key;
    }
  }
}
