// Input events of the font editor: keys and presses of mouse button 1, through one routine.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/console_platform.h"

struct InputEventRec {
  uint8_t kind = 0;       // 1 mouse press, 2 key
  uint8_t character = 0;  // the key's character, 0 for an extended key
  uint8_t code = 0;       // an extended key's second code, upper-cased; 0 for a plain key
  int column = 0, row = 0;  // 0-based screen cell of a mouse press
};
constexpr uint8_t kEventMouse = 1;
constexpr uint8_t kEventKey = 2;

// Converts one event of the terminal driver: an extended key's code passes through the
// character upper-casing, so 61h..7Ah arrive as 41h..5Ah (Alt-F1 arrives as Up).
InputEventRec ToInputEvent(const InputEvent& event);

// Waits for and returns the next event (polling every 50 ms; the screen is shown first).
InputEventRec ReadEvent();

// Ctrl-C and Ctrl-\ are ignored; SIGTERM and SIGHUP end the editor at its next event wait
// (exit code 128 + the signal number, after the terminal is given back).
void InstallEventSignals();

// Mouse set-up: reporting of button-1 presses on, or off again at the end.
void OpenEventMouse();
void CloseEventMouse();

// Tests: take events from `source` in place of the terminal (an empty function restores it).
void SetEventSource(std::function<InputEvent()> source);
