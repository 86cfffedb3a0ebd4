/*
 * Builds the native table of console routines over the screen model and terminal driver, and holds
 * the pointer to the table in use. Callers fetch that table through one accessor, so installing
 * another redirects later fetches. Most entries forward straight on; the key routines also turn
 * 16-bit key codes into records.
 */
#include "platform/console_platform.h"

#include "platform/sleeping.h"
#include "platform/terminal.h"

namespace {

void NativeSetCursorType(int start, int end, bool visible) {
  if (!visible) {
    ScreenShowCursor(false);
    return;
  }
  ScreenSetCursorShape(start, end);
  ScreenShowCursor(true);
}

// On false the caller's record is left untouched.
bool NativeReadKey(int timeout_ms, KeyRecord& key) {
  InputEvent ev = ReadInputEvent(timeout_ms);
  if (ev.kind != InputEvent::kKey) return false;  // nothing yet, or a mouse press
  key = KeyRecordOf(ev.key);
  return true;
}

void NativePeekKey(KeyRecord& key) {
  uint16_t code = 0;
  if (PeekKey(code)) {
    key = KeyRecordOf(code);
  } else {
    // KeyRecordOf marks every code complete, so an empty record is what gives status 0.
    key = KeyRecord{};
  }
}

void NativeSleep(int32_t ms, bool (*stop)()) { SleepMilliseconds(ms, stop); }

void NativeTone(int frequency, int duration_ms) {
  if (!TerminalActive()) return;
  // The frequency only chooses between bell and rest; the wait follows either way.
  if (frequency > 18) TerminalBell();
  TerminalRefresh(true);
  SleepMilliseconds(duration_ms);
}

void Start() { TerminalStart(); }
void Stop() { TerminalStop(); }
void Refresh(bool force) { TerminalRefresh(force); }
void Suspend() { TerminalSuspend(); }
void Resume() { TerminalResume(); }
bool Headless() { return TerminalHeadless(); }
bool Active() { return TerminalActive(); }
bool CanRead() { return TerminalCanRead(); }
void Save(ScreenModel& out) { ScreenSnapshot(out); }
void Restore(const ScreenModel& saved) { ScreenRestore(saved); }
void EnableMouse(bool on) { TerminalEnableMouse(on); }
InputEvent ReadEvent(int timeout_ms) { return ReadInputEvent(timeout_ms); }

// Filled by position: the order must follow the struct's fields, and swapped neighbours of one
// signature, such as Start and Stop, would still compile.
const ConsolePlatform kNative = {
    ScreenReadCells, ScreenWriteCells, ScreenFillCell, ScreenScrollUp,
    ScreenSetCursor, ScreenGetCursor,  NativeSetCursorType,
    NativeReadKey,   NativePeekKey,    FlushKeys,
    NativeSleep,     NativeTone,
    Start,           Stop,             Refresh,        Suspend, Resume,
    Headless,        Active,           CanRead,        Save,    Restore,
    EnableMouse,     ReadEvent,
};

const ConsolePlatform* g_table = &kNative;

}  // namespace

uint16_t KeyCodeOf(const KeyRecord& record) {
  // E0h with scan 48h gives 4800h, but E0h with scan 0 stays the character 00E0h.
  if (record.character == 0 || (record.character == 0xE0 && record.scan != 0))
    return static_cast<uint16_t>(record.scan << 8);
  return record.character;
}

KeyRecord KeyRecordOf(uint16_t code) {
  KeyRecord r;
  r.character = static_cast<uint8_t>(code & 0xFF);
  r.scan = static_cast<uint8_t>(code >> 8);
  r.status = kKeyComplete;
  return r;
}

const ConsolePlatform& Console() { return *g_table; }

// Keeps the address, not a copy, so the table must outlive its use.
void SetConsolePlatform(const ConsolePlatform& table) { g_table = &table; }

const ConsolePlatform& NativeConsolePlatform() { return kNative; }
