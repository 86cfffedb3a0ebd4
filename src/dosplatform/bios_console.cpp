/*
 * Runs the console through emulated BIOS calls: keys, cursor and scrolling go by interrupt, while
 * cells are read from and written to video memory directly. MakeTable starts from the native table
 * and puts adapters in place of its entries, which narrow the arguments to BIOS sizes and pass
 * them on. A break key is noticed when the keyboard is peeked, as happens after a window write,
 * and leads to the question in ConfirmAbortDos. The steps must be set before InitConsoleUnitDos,
 * which installs the table and the INT 1Bh handler; RestoreScreenAtExitDos puts the earlier
 * handler back.
 */
#include "dosplatform/bios_console.h"

#include <vector>

#include "platform/emulated_bios.h"

namespace {

// Callbacks into the rest of the program; each is tested before its call, so a step left empty is
// skipped.
DosConsoleUnitSteps g_steps;
bool g_question_shown = false;
InterruptHandler g_saved_int1b = nullptr;
bool g_vectors_swapped = false;

// INT 28h, then INT 16h AH = 1: 0 when no key waits, 3 for the Ctrl-Break word 0000h, else the
// key word; the key stays in the buffer.
uint16_t PollKeyBios(bool& waiting) {
  Int28Idle();
  uint16_t word = 0;
  waiting = Int16PollKey(word);
  if (!waiting) return 0;
  // Ctrl-Break becomes 3 so that one test of the low byte in PeekKeyRecordBios catches it together
  // with Ctrl-C.
  return word == kCtrlBreakKeyWord ? 3 : word;
}

uint16_t ReadKeyBios() { return Int16ReadKey(); }

void TableReadCells(int row, int col, ScreenCell* out, int count) {
  if (count <= 0) return;
  // A cell is two bytes, character then attribute, so 80 cells make 160 bytes. The cast relies on
  // ScreenCell having exactly that layout.
  ReadCellsDirect(reinterpret_cast<uint8_t*>(out), static_cast<uint16_t>(count * 2),
                  static_cast<uint8_t>(row), static_cast<uint8_t>(col));
}

void TableWriteCells(int row, int col, const ScreenCell* cells, int count) {
  if (count <= 0) return;
  WriteCellsDirect(reinterpret_cast<const uint8_t*>(cells), static_cast<uint16_t>(count * 2),
                   static_cast<uint8_t>(row), static_cast<uint8_t>(col));
}

void TableWriteRepeated(int row, int col, ScreenCell cell, int count) {
  if (count <= 0) return;
  const uint8_t raw[2] = {cell.ch, cell.attr};
  WriteCellRepeatedDirect(raw, static_cast<uint16_t>(count), static_cast<uint8_t>(row),
                          static_cast<uint8_t>(col));
}

void TableScrollUp(int top, int left, int bottom, int right, int lines, ScreenCell fill) {
  if (lines <= 0) return;  // the BIOS would blank the whole rectangle for 0
  const uint8_t raw[2] = {fill.ch, fill.attr};
  ScrollUpBios(static_cast<uint8_t>(top), static_cast<uint8_t>(left), static_cast<uint8_t>(bottom),
               static_cast<uint8_t>(right), static_cast<uint8_t>(lines), raw);
}

void TableSetCursorPos(int row, int col) {
  SetCursorPosBios(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
}

void TableGetCursorPos(int& row, int& col) {
  uint8_t r = 0, c = 0;
  GetCursorPosBios(r, c);
  row = r;
  col = c;
}

void TableSetCursorType(int start, int end, bool visible) {
  SetCursorTypeBios(static_cast<uint8_t>(start), static_cast<uint8_t>(end), visible ? 0 : -1);
}

bool TableReadKey(int timeout_ms, KeyRecord& key) {
  // A keyboard that can never deliver gives Esc at once (the BIOS read answers it).
  if (!BiosWaitForKeyWord(timeout_ms) && Console().can_read()) return false;
  ReadKeyRecordBios(key);
  return true;
}

// The callback is ignored, so the wait runs its full length.
void TableSleep(int32_t ms, bool (*)()) {
  if (ms > 0) DelayBios(static_cast<uint32_t>(ms));
}

void TableTone(int frequency, int duration_ms) {
  if (!Console().active()) return;  // no speaker without a terminal, and no wait either
  BeepSpeaker(frequency > 0 ? static_cast<unsigned>(frequency) : 0u,
              duration_ms > 0 ? static_cast<uint32_t>(duration_ms) : 0u);
}

void NoMouse(bool) {}

InputEvent KeyEvent(int timeout_ms) {
  InputEvent ev;
  KeyRecord key;
  if (!TableReadKey(timeout_ms, key)) return ev;
  ev.kind = InputEvent::kKey;
  ev.key = KeyCodeOf(key);
  return ev;
}

ConsolePlatform MakeTable() {
  ConsolePlatform t = NativeConsolePlatform();  // the display session is shared
  t.read_cells = TableReadCells;
  t.write_cells = TableWriteCells;
  t.write_cell_repeated = TableWriteRepeated;
  t.scroll_up = TableScrollUp;
  t.set_cursor_pos = TableSetCursorPos;
  t.get_cursor_pos = TableGetCursorPos;
  t.set_cursor_type = TableSetCursorType;
  t.read_key = TableReadKey;
  t.peek_key = PeekKeyRecordBios;
  t.flush_keys = FlushKeyboardBios;
  t.sleep_ms = TableSleep;
  t.tone = TableTone;
  t.enable_mouse = NoMouse;
  t.read_event = KeyEvent;
  return t;
}

}  // namespace

void ReadKeyRecordBios(KeyRecord& key) {
  uint16_t word = ReadKeyBios();
  key.character = static_cast<uint8_t>(word & 0xFF);
  key.scan = static_cast<uint8_t>(word >> 8);
  key.status = 0;
}

// Reports a waiting key and leaves it in the buffer; the status stays unset when none waits. A
// break key is the exception: it is taken out first, or the next poll would meet it again, then
// the question is asked and the caller sees no key.
void PeekKeyRecordBios(KeyRecord& key) {
  bool waiting = false;
  uint16_t word = PollKeyBios(waiting);
  key = KeyRecord{};
  if (!waiting) return;
  if ((word & 0xFF) == 0x03) {
    ReadKeyBios();
    ConfirmAbortDos();
    return;
  }
  key.character = static_cast<uint8_t>(word & 0xFF);
  key.scan = static_cast<uint8_t>(word >> 8);
  key.status = kKeyComplete;
}

// Polls directly and not through PeekKeyRecordBios, so a break key is thrown away with the others
// and no question appears.
void FlushKeyboardBios() {
  bool waiting = false;
  for (PollKeyBios(waiting); waiting; PollKeyBios(waiting)) ReadKeyBios();
}

void DelayBios(uint32_t milliseconds) { Int15Wait(milliseconds * 1000); }

void BeepSpeaker(unsigned frequency, uint32_t milliseconds) {
  // The timer's divisor has 16 bits: 18 Hz would need 66287, which does not fit, while 19 Hz gives
  // 62799. Lower values, 0 included, make a silent pause of the same length.
  if (frequency > 18) {
    if ((PortIn(0x61) & 3) == 0) {
      PortOut(0x61, static_cast<uint8_t>(PortIn(0x61) | 3));
      PortOut(0x43, 0xB6);
    }
    const unsigned divisor = 1193181u / frequency;
    // Low byte first, then high: 1000 Hz gives 1193, or 04A9h, sent as A9h and 04h.
    PortOut(0x42, static_cast<uint8_t>(divisor & 0xFF));
    PortOut(0x42, static_cast<uint8_t>((divisor >> 8) & 0xFF));
  }
  DelayBios(milliseconds);
  PortOut(0x61, static_cast<uint8_t>(PortIn(0x61) & ~3));
}

VideoBuffer GetVideoBufferBios() {
  VideoBuffer v;
  v.segment = BiosCrtControllerPort() == 0x3D4 ? kColourTextSegment : kMonoTextSegment;
  v.size = static_cast<uint16_t>(kVideoMemoryBytes);
  return v;
}

void SetCursorTypeBios(uint8_t start_line, uint8_t end_line, int attribute) {
  Int10SetCursorType(attribute == -1 ? 0xFFFF
                                     : static_cast<uint16_t>(start_line << 8 | end_line));
}

void SetCursorPosBios(uint8_t row, uint8_t column) { Int10SetCursorPos(row, column); }

void GetCursorPosBios(uint8_t& row, uint8_t& column) { Int10GetCursorPos(row, column); }

// Byte offset within the text page, for rows of 80 cells: row 1, column 5 gives (80 + 5) * 2 =
// 170. Row and column are 0-based and not checked here.
uint32_t GetVideoCellAddress(uint8_t row, uint8_t column) {
  return (static_cast<uint32_t>(row) * 80 + column) * 2;
}

void ReadCellsDirect(uint8_t* buffer, uint16_t bytes, uint8_t row, uint8_t column) {
  VideoMemoryRead(GetVideoCellAddress(row, column), buffer, bytes);
}

void WriteCellsDirect(const uint8_t* buffer, uint16_t bytes, uint8_t row, uint8_t column) {
  VideoMemoryWrite(GetVideoCellAddress(row, column), buffer, bytes);
}

void WriteCellRepeatedDirect(const uint8_t cell[2], uint16_t count, uint8_t row, uint8_t column) {
  if (count == 0) return;
  std::vector<uint8_t> run(static_cast<size_t>(count) * 2);
  for (size_t i = 0; i < run.size(); i += 2) {
    run[i] = cell[0];
    run[i + 1] = cell[1];
  }
  VideoMemoryWrite(GetVideoCellAddress(row, column), run.data(),
                   static_cast<uint32_t>(run.size()));
}

void ScrollUpBios(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t lines,
                  const uint8_t fill_cell[2]) {
  // Only the fill's attribute is passed on: the BIOS blanks the freed rows with spaces, whatever
  // the fill character.
  Int10ScrollUp(lines, fill_cell[1], top, left, bottom, right);
}

const ConsolePlatform& BiosConsolePlatform() {
  static const ConsolePlatform table = MakeTable();
  return table;
}

void SetDosConsoleUnitSteps(const DosConsoleUnitSteps& steps) { g_steps = steps; }

// The table goes in before the start step, so that step already draws through it. The old vector
// must be read before ours replaces it; a second call would save our own handler as the old one.
void InitConsoleUnitDos() {
  SetConsolePlatform(BiosConsolePlatform());
  if (g_steps.unit_start) g_steps.unit_start();
  (void)GetVideoBufferBios();  // the unit saves the start screen through the table
  g_saved_int1b = GetInt1BVector();
  SetInt1BVector(HandleBreakInterrupt);
  BiosCatchBreakSignals();
}

void RestoreScreenAtExitDos() {
  SetInt1BVector(g_saved_int1b);
  if (g_steps.unit_end) g_steps.unit_end();
}

// The peek after the write lets a break key interrupt long output. An ordinary waiting key is
// taken out and dropped, one per write.
void WriteWindowTextDos(std::string_view text, bool wrap) {
  if (g_steps.write_text) g_steps.write_text(text, wrap);
  KeyRecord key;
  PeekKeyRecordBios(key);
  if (key.status == kKeyComplete) ReadKeyRecordBios(key);
}

// Asks nothing itself: the break is acted on later, when a peek finds its key word.
void HandleBreakInterrupt() { SetBiosBreakFlag(0); }

// The flag stops a second question while one is open, since text written by the question peeks at
// the keyboard and can come back here. It is cleared on an exception too, or later breaks would be
// ignored. Only answer 0 runs the end step; with no question step the answer stays 1 and the
// program goes on.
int ConfirmAbortDos() {
  if (g_question_shown) return 0;
  SetBiosBreakFlag(0);
  g_question_shown = true;
  int16_t answer = 1;
  try {
    if (g_steps.ask_break_question) answer = g_steps.ask_break_question();
  } catch (...) {
    g_question_shown = false;
    throw;
  }
  g_question_shown = false;
  if (answer == 0 && g_steps.end_with_user_break) g_steps.end_with_user_break();
  return 0;
}

bool BreakQuestionShownDos() { return g_question_shown; }

// Calls must come in pairs around the child: the first puts the saved vector in, the second ours,
// and an odd count leaves our handler out.
void SwapInterruptVectorsDos() {
  // The vectors of the run time go in for the child; ours come back after it.
  if (!g_vectors_swapped) SetInt1BVector(g_saved_int1b);
  else SetInt1BVector(HandleBreakInterrupt);
  g_vectors_swapped = !g_vectors_swapped;
}
