// Helpers for the font editor's tests: scripted events and reading the screen model.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include "glyphed/glyph_event.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "support/screen_text.h"

// Thrown when a test's script has no more events: ends the loop under test.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("script ended") {}
};

// Events fed to ReadEvent in order, with checks run between them (when the program under
// test waits for the next event).
class EventScript {
 public:
  EventScript() {
    TerminalForceHeadless(true);
    SetEventSource([this] {
      for (;;) {
        if (events_.empty()) throw ScriptEnded();
        Step step = std::move(events_.front());
        events_.pop_front();
        if (step.check) {
          step.check();
          continue;
        }
        return step.event;
      }
    });
  }
  // Runs `check` when the program asks for the event after those scripted so far.
  EventScript& Then(std::function<void()> check) {
    events_.push_back(Step{{}, std::move(check)});
    return *this;
  }
  ~EventScript() { SetEventSource({}); }
  EventScript& Key(uint16_t key) {
    InputEvent ev;
    ev.kind = InputEvent::kKey;
    ev.key = key;
    events_.push_back(Step{ev, {}});
    return *this;
  }
  EventScript& Keys(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) Key(k);
    return *this;
  }
  EventScript& Text(const std::string& text) {
    for (char c : text) Key(static_cast<uint8_t>(c));
    return *this;
  }
  // A button-1 press at a 0-based screen cell.
  EventScript& Click(int col, int row) {
    InputEvent ev;
    ev.kind = InputEvent::kMouse;
    ev.col = col;
    ev.row = row;
    events_.push_back(Step{ev, {}});
    return *this;
  }
  bool Empty() const { return events_.empty(); }

 private:
  struct Step {
    InputEvent event;
    std::function<void()> check;
  };
  std::deque<Step> events_;
};

constexpr uint16_t kAltX = 0x2D00, kAltC = 0x2E00, kAltF = 0x2100;
inline uint16_t FKey(int n) { return static_cast<uint16_t>((0x3A + n) << 8); }

