/*
 * Answers BIOS, DOS and port calls from the screen model, the terminal and a queue of key words.
 * The signal handlers only raise atomic counters; Pump later turns the counts into key words and
 * adds what was typed, and the calls that read keys run it before they look at the queue. Video
 * memory has no buffer of its own: an access goes through the cells of the screen model.
 */
#include "platform/emulated_bios.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>

#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/sleeping.h"
#include "platform/system_facts.h"
#include "platform/terminal.h"

namespace {

constexpr uint32_t kRowBytes = kScreenCols * 2;

// Kept out of the signal handlers, since push_back on the deque may allocate, which is not allowed
// in signal context.
struct BiosState {
  std::deque<uint16_t> keys;  // the keyboard buffer, oldest first
  uint8_t port61 = 0;
  uint8_t port43 = 0;
  bool divisor_high_next = false;
  uint16_t divisor = 0;
  BiosCounters counters;
};

BiosState g_bios;

// Touched from signal handlers: lock-free atomics only.
std::atomic<uint8_t> g_break_flag{0};
std::atomic<InterruptHandler> g_int1b{nullptr};
// Counts, not flags, so two signals before the next Pump still give two key words.
std::atomic<int> g_ctrl_c_pending{0};
std::atomic<int> g_ctrl_break_pending{0};
// A handler that interrupted a lock holder on its own thread would wait forever, so an atomic
// built on a hidden lock must not compile.
static_assert(std::atomic<uint8_t>::is_always_lock_free);
static_assert(std::atomic<InterruptHandler>::is_always_lock_free);

void OnCtrlC(int) { g_ctrl_c_pending.fetch_add(1); }

void OnCtrlBreak(int) {
  g_break_flag.store(0x80);
  if (InterruptHandler handler = g_int1b.load()) handler();
  g_ctrl_break_pending.fetch_add(1);
}

// The keys the signals stand for go into the buffer, then what the terminal has typed.
void TakeSignalKeys() {
  // exchange(0) reads and clears in one step, so a signal that arrives during the loop is kept for
  // the next call. Waiting Ctrl-C words go in ahead of Ctrl-Break words, whichever signal came
  // first.
  for (int n = g_ctrl_c_pending.exchange(0); n > 0; --n) g_bios.keys.push_back(kCtrlCKeyWord);
  for (int n = g_ctrl_break_pending.exchange(0); n > 0; --n)
    g_bios.keys.push_back(kCtrlBreakKeyWord);
}

void TakeTypedKeys() {
  while (TerminalCanRead() && KeyWaiting()) {
    InputEvent ev = ReadInputEvent(0);
    if (ev.kind == InputEvent::kKey) g_bios.keys.push_back(KeyWordOf(ev.key));
  }
}

void Pump() {
  TakeSignalKeys();
  TakeTypedKeys();
}

// Scan codes of the printable ASCII characters 20h-7Eh on the US layout.
constexpr uint8_t kScanOf[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};

}  // namespace

uint16_t BiosCrtControllerPort() { return 0x3D4; }

uint8_t BiosBreakFlag() { return g_break_flag.load(); }

void SetBiosBreakFlag(uint8_t value) { g_break_flag.store(value); }

void VideoMemoryRead(uint32_t offset, uint8_t* out, uint32_t bytes) {
  std::memset(out, 0, bytes);
  uint32_t done = 0;
  while (done < bytes && offset + done < kVideoMemoryBytes) {
    uint32_t at = offset + done;
    int row = static_cast<int>(at / kRowBytes);
    ScreenCell cells[kScreenCols];
    ScreenReadCells(row, 0, cells, kScreenCols);
    const auto* raw = reinterpret_cast<const uint8_t*>(cells);
    static_assert(sizeof(ScreenCell) == 2);
    // A run may start inside a row: offset 158 with 4 bytes copies 2 bytes from the end of row 0,
    // then 2 from the start of row 1.
    uint32_t from = at % kRowBytes;
    uint32_t n = std::min(kRowBytes - from, bytes - done);
    std::memcpy(out + done, raw + from, n);
    done += n;
  }
}

void VideoMemoryWrite(uint32_t offset, const uint8_t* in, uint32_t bytes) {
  uint32_t done = 0;
  while (done < bytes && offset + done < kVideoMemoryBytes) {
    uint32_t at = offset + done;
    int row = static_cast<int>(at / kRowBytes);
    ScreenCell cells[kScreenCols];
    // The row is read first because the run may cover only part of it, even half a cell: one byte
    // at offset 1 changes the attribute of the first cell and leaves its character.
    ScreenReadCells(row, 0, cells, kScreenCols);
    auto* raw = reinterpret_cast<uint8_t*>(cells);
    uint32_t from = at % kRowBytes;
    uint32_t n = std::min(kRowBytes - from, bytes - done);
    std::memcpy(raw + from, in + done, n);
    ScreenWriteCells(row, 0, cells, kScreenCols);
    done += n;
  }
}

void Int10SetCursorType(uint16_t cx) {
  if (cx & 0x2000) {
    ScreenShowCursor(false);
    return;
  }
  ScreenSetCursorShape((cx >> 8) & 0x1F, cx & 0x1F);
  ScreenShowCursor(true);
}

void Int10SetCursorPos(uint8_t row, uint8_t col) { ScreenSetCursor(row, col); }

void Int10GetCursorPos(uint8_t& row, uint8_t& col) {
  int r = 0, c = 0;
  ScreenGetCursor(r, c);
  row = static_cast<uint8_t>(r);
  col = static_cast<uint8_t>(c);
}

void Int10ScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                   uint8_t right) {
  int n = lines == 0 ? bottom - top + 1 : lines;
  ScreenScrollUp(top, left, bottom, right, n, ScreenCell{' ', attr});
}

uint16_t Int16ReadKey() {
  for (;;) {
    Pump();
    if (!g_bios.keys.empty()) {
      uint16_t word = g_bios.keys.front();
      g_bios.keys.pop_front();
      return word;
    }
    if (!TerminalCanRead()) return 0x011B;
    BiosWaitForKeyWord(50);
  }
}

bool Int16PollKey(uint16_t& word) {
  Pump();
  if (g_bios.keys.empty()) return false;
  word = g_bios.keys.front();
  return true;
}

// May return false before the timeout: an event that is not a key also ends the single wait.
// Int16ReadKey therefore calls it in a loop.
bool BiosWaitForKeyWord(int timeout_ms) {
  Pump();
  if (!g_bios.keys.empty()) return true;
  if (TerminalCanRead()) {
    // One wait for input; a signal ends it early and its key is taken below.
    InputEvent ev = ReadInputEvent(timeout_ms);
    if (ev.kind == InputEvent::kKey) g_bios.keys.push_back(KeyWordOf(ev.key));
  } else {
    SleepMilliseconds(timeout_ms, [] { return g_ctrl_c_pending > 0 || g_ctrl_break_pending > 0; });
  }
  Pump();
  return !g_bios.keys.empty();
}

void BiosPutKeyWord(uint16_t word) { g_bios.keys.push_back(word); }

uint16_t KeyWordOf(uint16_t code) {
  if ((code & 0xFF) == 0) return code;  // extended: the scan code is already there
  uint8_t ch = static_cast<uint8_t>(code & 0xFF);
  uint8_t scan = 0;
  switch (ch) {
    case 0x08: scan = 0x0E; break;
    case 0x09: scan = 0x0F; break;
    case 0x0D: scan = 0x1C; break;
    case 0x1B: scan = 0x01; break;
    default:
      if (ch >= 0x20 && ch <= 0x7E) scan = kScanOf[ch - 0x20];
      else if (ch >= 0x01 && ch <= 0x1A) scan = kScanOf['a' - 0x20 + ch - 1];  // Ctrl+letter
  }
  // 'A' (41h) gives 1E41h. Ctrl+C (03h) takes the scan code of 'c' and gives 2E03h, the same word
  // as kCtrlCKeyWord. A character with no scan code here keeps 0 in the high byte.
  return static_cast<uint16_t>(scan << 8 | ch);
}

InterruptHandler GetInt1BVector() { return g_int1b.load(); }

void SetInt1BVector(InterruptHandler handler) { g_int1b.store(handler); }

void BiosCatchBreakSignals() {
  CatchStopSignal(StopSignal::kInterrupt, OnCtrlC);
  CatchStopSignal(StopSignal::kQuit, OnCtrlBreak);
}

void Int15Wait(uint32_t microseconds) {
  g_bios.counters.waited_us += microseconds;
  TerminalRefresh(true);
  // Whole milliseconds only: 1500 sleeps 1 ms, while the counter takes the full 1500.
  SleepMilliseconds(static_cast<int32_t>(microseconds / 1000));
}

void Int28Idle() {}

void PortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x61: {
      bool was_on = (g_bios.port61 & 3) == 3;
      g_bios.port61 = value;
      // Only the change to both bits on counts: writing 3 twice in a row starts one tone.
      if (!was_on && (value & 3) == 3) {
        ++g_bios.counters.tones_started;
        TerminalBell();  // nothing without a terminal
      }
      break;
    }
    case 0x43:
      g_bios.port43 = value;
      g_bios.divisor_high_next = false;
      break;
    case 0x42:
      // The first write after port 43h is the low byte: A9h then 04h gives 04A9h, and last_divisor
      // changes only with the high byte.
      if (g_bios.divisor_high_next) {
        g_bios.divisor = static_cast<uint16_t>((g_bios.divisor & 0x00FF) | (value << 8));
        g_bios.counters.last_divisor = g_bios.divisor;
      } else {
        g_bios.divisor = static_cast<uint16_t>((g_bios.divisor & 0xFF00) | value);
      }
      g_bios.divisor_high_next = !g_bios.divisor_high_next;
      break;
    default:
      break;
  }
}

uint8_t PortIn(uint16_t port) { return port == 0x61 ? g_bios.port61 : 0; }

BiosCounters& BiosStats() { return g_bios.counters; }

void BiosReset() {
  g_ctrl_c_pending = 0;
  g_ctrl_break_pending = 0;
  g_break_flag = 0;
  // The port latches go back to zero too; the INT 1Bh handler stays installed.
  g_bios = BiosState{};
}

uint16_t Int21GetVersion() {
  return static_cast<uint16_t>(kEmulatedDosMinor << 8 | kEmulatedDosMajor);
}

uint8_t Int21DesqviewCheck(uint16_t& bx) {
  bx = 0;
  return 0xFF;
}

uint8_t Int2FTimeSliceCheck() { return 0x80; }

void Int21SetHandleCount(uint16_t count) { RaiseOpenFileLimitCapped(count); }
