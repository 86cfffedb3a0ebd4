#include "glyphed/glyph_event.h"

#include <algorithm>
#include <atomic>
#include <deque>

#include "foundation/run_halt.h"
#include "platform/signals.h"

namespace {

std::atomic<int> g_end_signal = 0;

void OnEndSignal(int sig) { g_end_signal = sig; }

std::function<InputEvent()>& Source() {
  static std::function<InputEvent()> source;
  return source;
}

// Events the terminal has delivered but ReadEvent has not handed out yet.
std::deque<InputEvent>& Waiting() {
  static std::deque<InputEvent> waiting;
  return waiting;
}

// Takes every event that is already there, without waiting for more.
void TakeWaitingEvents() {
  while (Console().can_read()) {
    InputEvent event = Console().read_event(0);
    if (event.kind == InputEvent::kNone) return;
    Waiting().push_back(event);
  }
}

}  // namespace

InputEventRec ToInputEvent(const InputEvent& event) {
  InputEventRec rec;
  if (event.kind == InputEvent::kMouse) {
    rec.kind = kEventMouse;
    rec.column = event.col;
    rec.row = event.row;
    return rec;
  }
  rec.kind = kEventKey;
  rec.character = static_cast<uint8_t>(event.key & 0xFF);
  if (rec.character == 0) {
    uint8_t code = static_cast<uint8_t>(event.key >> 8);
    if (code >= 'a' && code <= 'z') code = static_cast<uint8_t>(code - 0x20);
    rec.code = code;
  }
  return rec;
}

InputEventRec ReadEvent() {
  if (Source()) return ToInputEvent(Source()());
  std::deque<InputEvent>& waiting = Waiting();
  while (waiting.empty()) {
    // A request to end from outside, or a terminal whose input has gone, ends the editor
    // (the caller gives the terminal back).
    if (g_end_signal != 0) HaltRun(SignalExitCode(g_end_signal));
    if (!Console().can_read()) HaltRun(ExitCode::kTerminalGone);
    Console().refresh(true);
    InputEvent event = Console().read_event(50);
    if (event.kind != InputEvent::kNone) waiting.push_back(event);
  }
  // Mouse presses are looked at before keys: a press that waits behind keys comes first.
  TakeWaitingEvents();
  auto next = std::find_if(waiting.begin(), waiting.end(),
                           [](const InputEvent& e) { return e.kind == InputEvent::kMouse; });
  if (next == waiting.end()) next = waiting.begin();
  InputEvent event = *next;
  waiting.erase(next);
  return ToInputEvent(event);
}

void InstallEventSignals() {
  // Ctrl-C and Ctrl-\ are keys without a meaning here; hang-up and terminate end the program.
  IgnoreStopSignal(StopSignal::kInterrupt);
  IgnoreStopSignal(StopSignal::kQuit);
  CatchStopSignal(StopSignal::kTerminate, OnEndSignal);
  CatchStopSignal(StopSignal::kHangUp, OnEndSignal);
}

void OpenEventMouse() { Console().enable_mouse(true); }
void CloseEventMouse() { Console().enable_mouse(false); }

void SetEventSource(std::function<InputEvent()> source) { Source() = std::move(source); }
