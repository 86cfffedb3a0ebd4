// The console's platform: every operation the console windows, the keyboard side, the message
// boxes and Glyphed's window unit need from below, as one table of routines.
//
// The core is a cell-addressed 80 x 25 text screen (read, write and repeat cells, scroll a
// rectangle up, cursor position and shape), a keyboard with a non-destructive peek (read, peek,
// flush), a millisecond wait and a tone. The rest is the display session the cells are shown
// in (the terminal driver of terminal.h), which every table shares.
//
// The native table works straight on the screen model and the terminal driver. The DOS flavour
// installs its own table at its console start; its routines go through the emulated BIOS.
#pragma once

#include <cstdint>

#include "platform/key_codes.h"
#include "platform/screen.h"

// What a keyboard call fills: the character, the scan code, and the status (kKeyComplete when
// a whole keystroke is there, 0 when none).
struct KeyRecord {
  uint8_t character = 0;
  uint8_t scan = 0;
  uint8_t status = 0;
};
constexpr uint8_t kKeyComplete = 0x40;

// The key code of a record: the character, or for an extended key (character 00h, or E0h with a
// scan code) the scan code shifted left by 8.
uint16_t KeyCodeOf(const KeyRecord& record);
// The record of a key code (an extended key gets character 00h).
KeyRecord KeyRecordOf(uint16_t code);

struct ConsolePlatform {
  // Cells at 0-based (row, column). The native routines keep each run within its row; callers
  // keep to the screen either way.
  void (*read_cells)(int row, int col, ScreenCell* out, int count);
  void (*write_cells)(int row, int col, const ScreenCell* cells, int count);
  void (*write_cell_repeated)(int row, int col, ScreenCell cell, int count);
  // Scrolls the rectangle up by `lines`, the freed rows filled with `fill`.
  void (*scroll_up)(int top, int left, int bottom, int right, int lines, ScreenCell fill);
  void (*set_cursor_pos)(int row, int col);
  void (*get_cursor_pos)(int& row, int& col);
  // Scan lines start..end; `visible` false hides the cursor.
  void (*set_cursor_type)(int start, int end, bool visible);

  // Waits up to `timeout_ms` for a keystroke and takes it; false when none came in that time.
  // With no input possible it delivers Esc at once.
  bool (*read_key)(int timeout_ms, KeyRecord& key);
  // Fills the waiting keystroke with status kKeyComplete (it stays waiting), else status 0.
  void (*peek_key)(KeyRecord& key);
  void (*flush_keys)();

  // Sleeps `ms`; a signal after which `stop` answers true ends it early.
  void (*sleep_ms)(int32_t ms, bool (*stop)());
  // One tone of `frequency` Hz for `duration_ms` (18 Hz or less: a rest); nothing headless.
  void (*tone)(int frequency, int duration_ms);

  // The display session (shared by every table).
  void (*start)();
  void (*stop)();
  void (*refresh)(bool force);
  void (*suspend)();
  void (*resume)();
  bool (*headless)();
  bool (*active)();
  bool (*can_read)();
  void (*save_screen)(ScreenModel& out);
  void (*restore_screen)(const ScreenModel& saved);
  // Glyphed's events: keys and mouse presses (none where the platform has no mouse).
  void (*enable_mouse)(bool on);
  InputEvent (*read_event)(int timeout_ms);
};

// The table in use (the native one until another is installed).
const ConsolePlatform& Console();
void SetConsolePlatform(const ConsolePlatform& table);
const ConsolePlatform& NativeConsolePlatform();
