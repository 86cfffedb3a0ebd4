// Turns changes of the screen model into the bytes a terminal understands.
//
// Every cell goes out as the UTF-8 form of its CP437 glyph (control bytes as their glyphs),
// so no byte of a text ever reaches the terminal raw; colours as ANSI colours; the cursor
// through its own sequences. Kept apart from the driver so that tests can look at the bytes.
#pragma once

#include <string>

#include "platform/screen.h"

struct RenderState {
  ScreenModel shown;       // what the terminal shows now
  bool valid = false;      // false: nothing known, the next render redraws everything
  int cursor_style = -1;   // the DECSCUSR style last sent
};

// The bytes that bring the terminal from `state.shown` to `now`; updates `state`.
std::string RenderScreen(RenderState& state, const ScreenModel& now);

// The SGR sequence of a PC attribute byte (foreground bits 0-3, background bits 4-6).
std::string AttributeSgr(uint8_t attr);
