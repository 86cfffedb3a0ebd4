/*
 * Forwards a run's output to the console windows, or to a display that shows nothing. Writes to
 * the main and banner windows switch the current window and then switch back, while ShowRow writes
 * to whichever window is current.
 */
#include "console/run_display.h"

#include "console/console_windows.h"
#include "console/status_windows.h"

namespace {

int SlotOf(StatusWindow window) { return window == StatusWindow::kLeft ? 0 : 1; }

HeadlessDisplay g_headless;
// Starts at the headless display and is never null, so Display can dereference it unchecked.
RunDisplay* g_display = &g_headless;

}  // namespace

void ConsoleDisplay::WriteMain(std::string_view text) {
  const int previous = CurrentWindowNumber();
  SelectWindow(main_window_);
  WriteWindowText(text, true);
  // 0 means no window was open; SelectWindow would take it as the first window.
  if (previous > 0) SelectWindow(previous);
}

void ConsoleDisplay::ShowRow(std::string_view text) {
  if (!CurrentWindow()) return;
  MoveCursorTo(1, GetCursorRow());
  WriteWindowText(text, false);
  // The row is read afresh because a line feed in the text may have moved the cursor.
  ClearToLineEnd(GetCursorRow());
}

void ConsoleDisplay::StartProgress(std::string_view label, std::string_view title,
                                   StatusWindow window) {
  StartProgressBar(label, title, SlotOf(window));
}

void ConsoleDisplay::UpdateProgress(uint32_t done, uint32_t total, StatusWindow window) {
  UpdateProgressBar(done, total, SlotOf(window));
}

void ConsoleDisplay::ShowFreeMemory() { ::ShowFreeMemory(banner_window_); }

void ConsoleDisplay::MarkDebugMode() {
  if (banner_window_ < 0 || !CurrentWindow()) return;
  const int previous = CurrentWindowNumber();
  SelectWindow(banner_window_);
  // The literal is split after \xED because the D, E and B of DEBUG would otherwise be read as
  // more hex digits.
  WriteAt(49, 1, "\x7F[\x7F\xED" "DEBUG\xED\x7F]\x7F");
  SelectWindow(previous);
}

RunDisplay& Display() { return *g_display; }

void SetDisplay(RunDisplay* display) { g_display = display != nullptr ? display : &g_headless; }
