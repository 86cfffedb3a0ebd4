#include "platform/screen_render.h"

#include <algorithm>

#include "platform/cp437.h"

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, white) to ANSI order.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void MoveTo(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
}

// DECSCUSR style for a cursor of scan lines start..end of a 16-line cell: a tall cursor is
// a block, a low one an underline.
int CursorStyle(int start, int end) { return (end - start) >= 7 ? 2 : 4; }

}  // namespace

std::string AttributeSgr(uint8_t attr) {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  int fg_code = fg >= 8 ? 90 + kAnsiOf[fg - 8] : 30 + kAnsiOf[fg];
  return "\x1b[0;" + std::to_string(fg_code) + ';' + std::to_string(40 + kAnsiOf[bg]) + 'm';
}

std::string RenderScreen(RenderState& state, const ScreenModel& now) {
  std::string out;
  const bool full = !state.valid;
  if (!full && state.shown.cursor_visible == now.cursor_visible &&
      state.shown.cursor_row == now.cursor_row && state.shown.cursor_col == now.cursor_col &&
      state.shown.cursor_start == now.cursor_start && state.shown.cursor_end == now.cursor_end &&
      std::equal(&now.cells[0][0], &now.cells[0][0] + kScreenRows * kScreenCols,
                 &state.shown.cells[0][0]))
    return out;
  out += "\x1b[?25l";  // no cursor flicker while cells change
  if (full) out += "\x1b[0m\x1b[2J";
  int attr = -1;
  int at_row = -1, at_col = -1;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const ScreenCell& cell = now.cells[r][c];
      if (!full && cell == state.shown.cells[r][c]) continue;
      if (r != at_row || c != at_col) MoveTo(out, r, c);
      if (cell.attr != attr) {
        attr = cell.attr;
        out += AttributeSgr(cell.attr);
      }
      AppendCp437AsUtf8(out, cell.ch);
      at_row = r;
      at_col = c + 1;
    }
  }
  if (attr != -1) out += "\x1b[0m";
  if (now.cursor_visible) {
    int style = CursorStyle(now.cursor_start, now.cursor_end);
    if (style != state.cursor_style) {
      out += "\x1b[" + std::to_string(style) + " q";
      state.cursor_style = style;
    }
    int row = now.cursor_row < 0 ? 0 : now.cursor_row >= kScreenRows ? kScreenRows - 1 : now.cursor_row;
    int col = now.cursor_col < 0 ? 0 : now.cursor_col >= kScreenCols ? kScreenCols - 1 : now.cursor_col;
    MoveTo(out, row, col);
    out += "\x1b[?25h";
  }
  state.shown = now;
  state.valid = true;
  return out;
}
