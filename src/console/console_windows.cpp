/*
 * Keeps a stack of text windows on the console and writes text with inline control codes into the
 * current one. Each window stores the screen cells it covers when it opens and puts them back when
 * it closes, after which its opener becomes current. Text arrives through WriteWindowText, which
 * also checks for a break request, or through std::cout, whose buffer is replaced by one that
 * calls the same text writer. All of this works on the single g_console state. InitConsoleUnit has
 * to run first, since it starts the console, saves the start screen and binds the streams; the end
 * step undoes this once per start.
 */
#include "console/console_windows.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <streambuf>

#include "console/break_question.h"
#include "console/keyboard.h"
#include "foundation/run_halt.h"
#ifdef TABULON_DOS_FLAVOUR
#include "dosplatform/bios_console.h"
#endif
#include "platform/console_platform.h"
#include "platform/host_open_files.h"

// clang-format off
const uint8_t ColourSchemes[10][9] = {
    {0xB2, 0x78, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0x20, 0x70, 0x74, 0x71, 0x73, 0xFF, 0xFF, 0xFF, 0xFF},  // legend line of the editor
    {0x20, 0x1F, 0x1E, 0x17, 0x71, 0x1B, 0x74, 0x1A, 0x14},  // editor, output window
    {0x20, 0x70, 0x74, 0x71, 0x1F, 0x71, 0x74, 0x71, 0x73},  // message boxes, break question
    {0x20, 0x30, 0x3E, 0x37, 0x1E, 0x3F, 0x74, 0x31, 0x3B},  // progress windows
    {0x20, 0x20, 0x21, 0x2F, 0x2E, 0xFF, 0x74, 0xFF, 0xFF},  // buttons
    {0xB0, 0x3F, 0x2E, 0x1E, 0x1A, 0x17, 0x74, 0xFF, 0xFF},
    {0x20, 0x30, 0x3F, 0x31, 0x1E, 0x3E, 0x74, 0x34, 0x3B},  // banner window
    {0x20, 0x4E, 0x4F, 0x47, 0x43, 0x4F, 0x74, 0xFF, 0xFF},  // error boxes
    {0x20, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07},
};
// clang-format on

namespace {

// Frame rows: left, middle, right character; the side row's middle is the fill character.
constexpr uint8_t kFrameTop[3] = {0xD5, 0xCD, 0xB8};
constexpr uint8_t kFrameBottom[3] = {0xD4, 0xCD, 0xBE};
constexpr uint8_t kFrameSide = 0xB3;

class WindowTextBuf;
class EmptyInputBuf;

// The console's state: the window stack, which owns its windows (in the order they were opened:
// a window's number is its position there), the screens kept, and the standard streams' binding.
struct ConsoleState {
  std::vector<std::unique_ptr<WindowRec>> windows;
  WindowRec* current = nullptr;  // one of `windows`, or nullptr

  ScreenModel start_screen;
  // Keeps CloseAllWindows from restoring a start screen that was never saved.
  bool start_saved = false;
  std::unique_ptr<ScreenModel> child_screen;  // the screen around a child program
  // Lets the end step run once per start, although both the exit hook and ResetConsoleUnit lead to
  // it.
  bool exit_done = false;
  bool unit_started = false;
  // The cells of the text writer's line, kept between writes: a window write then allocates
  // nothing (the progress bars write a few cells many thousand times a run).
  std::vector<ScreenCell> line_cells;

  // Never destroyed: the standard streams may flush through them at the very end of the
  // process.
  WindowTextBuf* text_buf = nullptr;
  EmptyInputBuf* empty_in = nullptr;
  // The buffers the streams had before the first binding, kept so that UnitEnd can give them back.
  std::streambuf* saved_cout = nullptr;
  std::streambuf* saved_cin = nullptr;
};

ConsoleState g_console;

// A scheme number of 10 or more falls back to the last row. In a row, entry 0 is the fill
// character, entry 1 the attribute of fill and normal text, and entry 3 also colours the frame.
const uint8_t* SchemeOf(const WindowRec* w) { return ColourSchemes[w->scheme < 10 ? w->scheme : 9]; }

ScreenCell FillCell(const WindowRec* w) {
  const uint8_t* s = SchemeOf(w);
  return ScreenCell{s[0], s[1]};
}

// Any other style is a plain window, whose inner area equals its outer one.
bool Framed(const WindowRec* w) {
  return w->frame_style == kFrameSingle || w->frame_style == kFrameShadow;
}

void ShadeScreenCells(int row, int col, int count) {
  // A negative count would turn into a huge size in the vector below.
  if (count <= 0) return;
  std::vector<ScreenCell> cells(static_cast<size_t>(count));
  Console().read_cells(row, col, cells.data(), count);
  for (auto& c : cells) {
    c.attr = 0x08;
    if (c.ch == 0xB2) c.ch = 0xB0;
  }
  Console().write_cells(row, col, cells.data(), count);
}

// Expects the inner width already reduced for the frame, so a row is inner_width + 2 cells. The
// middle cells take the frame's attribute as well.
void WriteFrameRow(const WindowRec* w, int outer_row, uint8_t left, uint8_t middle, uint8_t right) {
  uint8_t attr = SchemeOf(w)[3];
  std::vector<ScreenCell> cells;
  cells.reserve(static_cast<size_t>(w->inner_width) + 2);
  cells.push_back({left, attr});
  for (int i = 0; i < w->inner_width; ++i) cells.push_back({middle, attr});
  cells.push_back({right, attr});
  Console().write_cells(w->row + outer_row, w->column, cells.data(), static_cast<int>(cells.size()));
}

// Must run once per window, because it shrinks the inner size in place. The outer size stays
// unchanged, as closing needs it to put the background back.
void DrawWindow(WindowRec* w) {
  int ow = w->outer_width, oh = w->outer_height;
  if (ow > 0 && oh > 0) {
    // The covered cells are read before anything is drawn. Cell c of row r lies at r * ow + c, the
    // layout CloseCurrentWindow relies on.
    w->background.assign(static_cast<size_t>(ow) * static_cast<size_t>(oh), ScreenCell{});
    for (int r = 0; r < oh; ++r)
      Console().read_cells(w->row + r, w->column, &w->background[static_cast<size_t>(r) * ow], ow);
  }
  if (!Framed(w)) {
    for (int r = 0; r < oh; ++r) Console().write_cell_repeated(w->row + r, w->column, FillCell(w), ow);
    return;
  }
  // Two cells go to the frame and a third to the shadow: a 40 by 10 window keeps an inner area of
  // 38 by 8 with a single frame and 37 by 7 with a shadow.
  int shrink = w->frame_style == kFrameSingle ? 2 : 3;
  w->inner_width = static_cast<int16_t>(w->inner_width - shrink);
  w->inner_height = static_cast<int16_t>(w->inner_height - shrink);
  if (w->inner_width < 1 || w->inner_height < 1) return;
  const uint8_t fill = SchemeOf(w)[0];
  WriteFrameRow(w, 0, kFrameTop[0], kFrameTop[1], kFrameTop[2]);
  for (int r = 1; r <= w->inner_height; ++r) WriteFrameRow(w, r, kFrameSide, fill, kFrameSide);
  WriteFrameRow(w, w->inner_height + 1, kFrameBottom[0], kFrameBottom[1], kFrameBottom[2]);
  // The shadow is offset by one cell down and right. For a 40 by 10 window it covers rows 1 to 8
  // of column 39, then columns 1 to 39 of row 9, counted from the window's corner.
  if (w->frame_style == kFrameShadow) {
    for (int r = 1; r <= w->inner_height + 1; ++r)
      ShadeScreenCells(w->row + r, w->column + w->inner_width + 2, 1);
    ShadeScreenCells(w->row + oh - 1, w->column + 1, ow - 1);
  }
}

// Takes a window out of the stack and hands it over. Windows that it opened fall back to its
// own opener, so no pointer outlives it even when a caller closes out of order.
std::unique_ptr<WindowRec> Unlink(WindowRec* w) {
  auto& windows = g_console.windows;
  auto at = std::find_if(windows.begin(), windows.end(),
                         [w](const std::unique_ptr<WindowRec>& p) { return p.get() == w; });
  if (at == windows.end()) return nullptr;
  // Ownership moves out before the erase, so w stays valid for the loop below. Windows opened
  // later each move down by one number.
  std::unique_ptr<WindowRec> taken = std::move(*at);
  windows.erase(at);
  for (auto& o : windows)
    if (o->opener == w) o->opener = w->opener;
  return taken;
}

// ---- the text writer ----

enum class Align { kLeft, kCentre, kRight };

// Collects cells until a flush, because centring and right alignment need the length of the whole
// run before its first column is known.
struct LineWriter {
  WindowRec* w;
  std::vector<ScreenCell>& pending;
  Align align = Align::kLeft;
  int highlight = 0;

  void Flush() {
    if (!pending.empty()) {
      int n = static_cast<int>(pending.size());
      if (align == Align::kRight) {
        // With an inner width of 38, five cells start at column 34 and end at column 38.
        w->cursor_col = static_cast<int16_t>(w->inner_width + 1 - n);
      } else if (align == Align::kCentre) {
        // Centres in the space from the cursor to the right edge. With width 38, the cursor at 1
        // and 10 cells, the run starts at 1 + 28 / 2 = 15 and leaves 14 cells free on both sides.
        w->cursor_col = static_cast<int16_t>(w->cursor_col + (w->inner_width - w->cursor_col + 1 - n) / 2);
      }
      // The cursor counts from 1 and the window's corner from 0, hence the minus 1; a frame moves
      // the text one cell further in.
      int f = Framed(w) ? 1 : 0;
      Console().write_cells(w->row + w->cursor_row + f - 1, w->column + w->cursor_col + f - 1,
                       pending.data(), n);
      // After a full line the cursor stands at inner_width + 1, which makes the next byte wrap or
      // be cut, and makes ClearToLineEnd do nothing.
      w->cursor_col = static_cast<int16_t>(w->cursor_col + n);
      pending.clear();
    }
    // Reset on every flush, also with nothing pending: a toggle or alignment left open ends
    // at the line break or control code that follows it.
    align = Align::kLeft;
    highlight = 0;
  }

  // Changes only the row; callers that want a new line also set the column. On the last row the
  // contents scroll and the cursor row stays.
  void LineDown() {
    if (w->cursor_row >= w->inner_height) ScrollWindowUp();
    else ++w->cursor_row;
  }
};

// Alignment and highlight last for one call at most, while the cursor is kept in the window and
// carries on in the next write.
void WriteText(std::string_view text, bool wrap) {
  WindowRec* w = g_console.current;
  if (!w) return;
  g_console.line_cells.clear();
  LineWriter lw{w, g_console.line_cells};
  // The lower bound of 0 matters for a window too small for its frame, whose inner width can be
  // negative.
  lw.pending.reserve(static_cast<size_t>(std::max<int>(w->inner_width, 0)) + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    // Tested before each byte, control codes included. With width 38 and the cursor at 1, the 39th
    // cell finds 1 + 38 > 38 and does not fit.
    if (w->cursor_col + static_cast<int>(lw.pending.size()) > w->inner_width) {
      lw.Flush();
      // A window with a single inner row has no next line, so the rest of the text is dropped.
      if (w->inner_height < 2) return;
      if (!wrap) {
        // Without wrapping, the rest of the line is cut. Writing resumes at the next carriage
        // return, which the switch below then handles; if there is none, the text is finished.
        size_t cr = text.find('\r', i);
        if (cr == std::string_view::npos) return;
        i = cr;
      } else {
        lw.LineDown();
      }
      w->cursor_col = 1;
    }
    auto b = static_cast<uint8_t>(text[i]);
    switch (b) {
      // The three toggles are separate bits, so highlight runs from 0 to 7 and picks entries 1 to
      // 8 of the scheme. 0x7E followed by 0x7F gives 3, hence entry 4; a second 0x7E clears its
      // bit again.
      case 0x7E: lw.highlight ^= 1; break;
      case 0x7F: lw.highlight ^= 2; break;
      case 0xED: lw.highlight ^= 4; break;
      // The flush comes first: it writes the earlier cells with their own alignment and resets
      // align, which would otherwise wipe out the new value.
      case 0x03: lw.Flush(); lw.align = Align::kCentre; break;
      case 0x12: lw.Flush(); lw.align = Align::kRight; break;
      case 0x0C: lw.Flush(); lw.align = Align::kLeft; break;
      // A line feed keeps the column, so text that should start at the left edge needs "\r\n".
      case 0x0A: lw.Flush(); lw.LineDown(); break;
      case 0x0D: lw.Flush(); w->cursor_col = 1; break;
      default: lw.pending.push_back({b, SchemeOf(w)[1 + lw.highlight]}); break;
    }
  }
  lw.Flush();
}

// ---- the window text device ----

class WindowTextBuf : public std::streambuf {
 public:
  WindowTextBuf() { setp(buf_, buf_ + sizeof buf_); }

 protected:
  int_type overflow(int_type ch) override {
    // Passing the full buffer on makes room for ch. An end-of-file argument only empties the
    // buffer, and not_eof still reports success.
    Pass();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  // AssignWindowText sets unitbuf, so this runs after each output operation and the text shows at
  // once.
  int sync() override {
    Pass();
    return 0;
  }

 private:
  void Pass() {
    std::string_view text(pbase(), static_cast<size_t>(pptr() - pbase()));
    // Goes straight to WriteText, so output through the stream does not check for a break. Without
    // a current window the text is discarded.
    if (!text.empty()) WriteText(text, true);
    setp(buf_, buf_ + sizeof buf_);
  }
  char buf_[128];
};

// The base class reports end of file on every read, so input from a stream bound to it ends at
// once.
class EmptyInputBuf : public std::streambuf {};

void ExitHook() { RestoreScreenAtExit(); }

// One window write, then the point where a pending break request is handled.
void WriteTextAndCheck(std::string_view text, bool wrap) {
  WriteText(text, wrap);
  CheckBreak();
}

void UnitStart() {
  // A descriptor 0, 1 or 2 closed at start (cron) would be handed to the next file opened.
  KeepStandardDescriptors();
  Console().start();
  std::atexit(ExitHook);  // runs before the terminal is given back (registered after it)
  // Cleared so that a start after ResetConsoleUnit gets its own end step.
  g_console.exit_done = false;
  Console().flush_keys();
  // Taken before the cursor and streams are changed, so it holds the screen as the run found it.
  Console().save_screen(g_console.start_screen);
  g_console.start_saved = true;
  SetCursorShape(-1, 0);
  AssignWindowText(std::cin);
  AssignWindowText(std::cout);
  HelpKeyHook = DefaultHelpHook;
  InstallBreakHandling();
}

void UnitEnd() {
  if (g_console.exit_done) return;
  g_console.exit_done = true;
  // Text still buffered has to reach its window while the windows and the binding exist.
  std::cout.flush();
  CloseAllWindows();
  SetCursorShape(12, 15);
  if (g_console.saved_cout) std::cout.rdbuf(g_console.saved_cout);
  if (g_console.saved_cin) std::cin.rdbuf(g_console.saved_cin);
  // AssignWindowText saves a buffer only when these are null, so a later start can save them
  // afresh.
  g_console.saved_cout = g_console.saved_cin = nullptr;
  Console().refresh(true);
}

}  // namespace

WindowRec* CurrentWindow() { return g_console.current; }

// The rectangle counts from 1, the stored corner from 0. The result is the window's number for
// SelectWindow, valid until a window opened earlier is closed.
int OpenWindow(const WindowRect& rect, uint8_t style, uint8_t scheme) {
  auto owned = std::make_unique<WindowRec>();
  WindowRec* w = owned.get();
  w->column = static_cast<int16_t>(rect.column - 1);
  w->row = static_cast<int16_t>(rect.row - 1);
  w->inner_width = w->outer_width = rect.width;
  w->inner_height = w->outer_height = rect.height;
  w->cursor_col = w->cursor_row = 1;
  w->frame_style = style;
  w->scheme = scheme;
  w->opener = g_console.current;
  g_console.windows.push_back(std::move(owned));
  g_console.current = w;
  DrawWindow(w);
  return static_cast<int>(g_console.windows.size());
}

void CloseCurrentWindow() {
  WindowRec* current = g_console.current;
  if (!current) return;
  std::unique_ptr<WindowRec> w = Unlink(current);
  // Reading current is still valid here, because w owns the record. The opener can be nullptr even
  // though other windows remain open.
  g_console.current = g_console.windows.empty() ? nullptr : current->opener;
  if (!w) return;
  int ow = w->outer_width;
  // These are the cells as they were at opening, so closing a window underneath another paints
  // over the part they share.
  if (!w->background.empty()) {
    for (int r = 0; r < w->outer_height; ++r)
      Console().write_cells(w->row + r, w->column, &w->background[static_cast<size_t>(r) * ow], ow);
  }
}

void CloseAllWindows() {
  while (!g_console.windows.empty()) {
    // The inner loop follows the openers and may reach nullptr with windows left over; the outer
    // loop then starts again from the last one.
    g_console.current = g_console.windows.back().get();
    while (g_console.current) CloseCurrentWindow();
  }
  if (g_console.start_saved) Console().restore_screen(g_console.start_screen);
}

void SelectWindow(int n) {
  const auto& windows = g_console.windows;
  if (windows.empty()) {
    g_console.current = nullptr;
    return;
  }
  // Out-of-range numbers are clamped: with three windows, 0 selects the first and 9 the third.
  // Only the target of later writes changes; nothing is redrawn.
  std::size_t at = n < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), windows.size()) - 1;
  g_console.current = windows[at].get();
}

// Gives 1 even when no window is open, so it cannot serve as a count.
int LastWindowNumber() {
  return g_console.windows.empty() ? 1 : static_cast<int>(g_console.windows.size());
}

int CurrentWindowNumber() {
  const auto& windows = g_console.windows;
  for (std::size_t i = 0; i < windows.size(); ++i)
    if (windows[i].get() == g_console.current) return static_cast<int>(i) + 1;
  // Reached when no window is current; the result is then the number of open windows, which may be
  // 0.
  return static_cast<int>(windows.size());
}

void MoveCursorTo(int column, int row) {
  if (!g_console.current) return;
  // A negative value leaves that coordinate as it is, so a caller can move along one axis only.
  if (column >= 0) g_console.current->cursor_col = static_cast<int16_t>(column);
  if (row >= 0) g_console.current->cursor_row = static_cast<int16_t>(row);
}

uint8_t GetCursorColumn() { return g_console.current ? static_cast<uint8_t>(g_console.current->cursor_col & 0xFF) : 0; }

uint8_t GetCursorRow() { return g_console.current ? static_cast<uint8_t>(g_console.current->cursor_row & 0xFF) : 0; }

void PlaceHardwareCursor() {
  if (!g_console.current) return;
  Console().set_cursor_pos(g_console.current->row + g_console.current->cursor_row, g_console.current->column + g_console.current->cursor_col);
}

void WriteWindowText(std::string_view text, bool wrap) {
#ifdef TABULON_DOS_FLAVOUR
  WriteWindowTextDos(text, wrap);
#else
  WriteTextAndCheck(text, wrap);
#endif
}

// Text too long for the row is cut at the right edge instead of wrapping.
void WriteAt(int column, int row, std::string_view text) {
  if (!g_console.current) return;
  MoveCursorTo(column, row);
  WriteWindowText(text, false);
}

// The inner area starts one cell in from the outer corner of a framed window and at the corner
// of a plain one, for the writer and the clearing routines alike: a plain window's rows are
// cleared and scrolled where its text stands, never beside or below it.
void ScrollWindowUp() {
  WindowRec* w = g_console.current;
  if (!w) return;
  int f = Framed(w) ? 1 : 0;
  // Both corners belong to the scrolled area, hence the minus 1: a plain window at row 4 with 10
  // rows scrolls rows 4 to 13. The text cursor does not move.
  Console().scroll_up(w->row + f, w->column + f, w->row + f + w->inner_height - 1,
                      w->column + f + w->inner_width - 1, 1, FillCell(w));
}

void ClearWindow() {
  WindowRec* w = g_console.current;
  if (!w) return;
  int f = Framed(w) ? 1 : 0;
  for (int r = 1; r <= w->inner_height; ++r)
    Console().write_cell_repeated(w->row + r + f - 1, w->column + f, FillCell(w), w->inner_width);
  w->cursor_col = w->cursor_row = 1;
}

void ClearWindowRow(int row) {
  WindowRec* w = g_console.current;
  if (!w) return;
  int f = Framed(w) ? 1 : 0;
  Console().write_cell_repeated(w->row + row + f - 1, w->column + f, FillCell(w), w->inner_width);
}

// The row comes from the argument but the column from the cursor. With width 38 and the cursor at
// 35, four cells are cleared.
void ClearToLineEnd(int row) {
  WindowRec* w = g_console.current;
  if (!w || w->cursor_col > w->inner_width) return;
  int f = Framed(w) ? 1 : 0;
  Console().write_cell_repeated(w->row + row + f - 1, w->column + w->cursor_col + f - 1,
                                FillCell(w), w->inner_width - w->cursor_col + 1);
}

void SetCursorShape(int start, int end) {
  // Compared as the bytes the video call takes: -1 is 255.
  auto s = static_cast<uint8_t>(start), e = static_cast<uint8_t>(end);
  // The last argument is true just when start lies below end: 12 and 15 give true, while -1 and 0
  // become 255 and 0 and give false.
  Console().set_cursor_type(s, e, s < e);
}

// The screen is kept before it is cleared, and the console is suspended last, after the final
// writes to it. RestoreSavedScreen is the counterpart; a second call before it replaces the kept
// screen.
void SaveAndClearScreen(bool clear) {
  g_console.child_screen = std::make_unique<ScreenModel>();
  Console().save_screen(*g_console.child_screen);
  if (clear)
    for (int r = 0; r < kScreenRows; ++r) Console().write_cell_repeated(r, 0, ScreenCell{}, kScreenCols);
  SetCursorShape(12, 15);
  Console().set_cursor_pos(0, 0);
  Console().suspend();
}

void RestoreSavedScreen() {
  Console().resume();
  if (g_console.child_screen) {
    Console().restore_screen(*g_console.child_screen);
    g_console.child_screen.reset();
  }
  SetCursorShape(-1, 0);
}


void WriteStdOut(std::string_view text) {
  if (!g_console.current) return;
  WriteWindowText(text, true);
}

void WriteLnStdOut(std::string_view text) {
  if (!g_console.current) return;
  std::string line(text);
  line += "\r\n";
  WriteWindowText(line, true);
}

void AssignWindowText(std::ostream& out) {
  if (!g_console.text_buf) g_console.text_buf = new WindowTextBuf;
  // Output still waiting goes to the old buffer before the stream is switched.
  out.flush();
  std::streambuf* old = out.rdbuf(g_console.text_buf);
  // Only the first binding is remembered; on a later one, old would be the window buffer itself.
  if (&out == &std::cout && !g_console.saved_cout) g_console.saved_cout = old;
  out.setf(std::ios::unitbuf);
  out.clear();
}

void AssignWindowText(std::istream& in) {
  if (!g_console.empty_in) g_console.empty_in = new EmptyInputBuf;
  std::streambuf* old = in.rdbuf(g_console.empty_in);
  if (&in == &std::cin && !g_console.saved_cin) g_console.saved_cin = old;
}

void InitConsoleUnit() {
  if (g_console.unit_started) return;
  g_console.unit_started = true;
#ifdef TABULON_DOS_FLAVOUR
  DosConsoleUnitSteps steps;
  steps.unit_start = UnitStart;
  steps.unit_end = UnitEnd;
  steps.write_text = WriteTextAndCheck;
  steps.ask_break_question = AskBreakQuestion;
  steps.end_with_user_break = [] { HaltRun(ExitCode::kUserBreak); };
  // The DOS side gets the start, write and end steps before its own start is called.
  SetDosConsoleUnitSteps(steps);
  InitConsoleUnitDos();
#else
  UnitStart();
#endif
}

// Runs the end step and then allows InitConsoleUnit to start the unit again.
void ResetConsoleUnit() {
  if (!g_console.unit_started) return;
  RestoreScreenAtExit();
  g_console.unit_started = false;
}

void RestoreScreenAtExit() {
#ifdef TABULON_DOS_FLAVOUR
  RestoreScreenAtExitDos();
#else
  UnitEnd();
#endif
}
