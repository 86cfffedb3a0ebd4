#include "console/status_windows.h"

#include <string>

#include "console/console_windows.h"
#include "console/keyboard.h"
#include "foundation/dates.h"
#include "platform/system_facts.h"
#ifdef TABULON_DOS_FLAVOUR
#include "dosplatform/multitasker.h"
#endif

const std::string kProgressFrameLine = "\x7F" + std::string(40, '\xCD');
const std::string kProgressBarLine = "\x7F\xED " + std::string(32, '\xDB');

namespace {

// Makes a window current for the moment and selects the previous one again afterwards.
class WindowScope {
 public:
  explicit WindowScope(int number) : previous_(CurrentWindowNumber()) {
    ok_ = number >= 0;
    if (ok_) SelectWindow(number);
  }
  ~WindowScope() {
    if (ok_ && previous_ >= 0) SelectWindow(previous_);
  }
  bool ok() const { return ok_ && CurrentWindow() != nullptr; }

 private:
  int previous_;
  bool ok_;
};

// What Linux can honestly say of free memory: MemAvailable, in KB.
long AvailableKilobytes() { return static_cast<long>(AvailableMemoryKilobytes()); }

}  // namespace

std::array<StatusSlotRec, kStatusSlotCount>& StatusSlots() {
  static std::array<StatusSlotRec, kStatusSlotCount> slots;
  return slots;
}

int ProgressPercent(uint32_t done, uint32_t total) {
  if (total == 0) return 0;
  uint64_t scaled = static_cast<uint64_t>(done) * 100;
  uint64_t percent = scaled / total;
  if (scaled % total >= total / 2) ++percent;
  return percent > 100 ? 100 : static_cast<int>(percent);
}

int ProgressCells(int percent) {
  int cells = percent * 31 / 100;
  if (percent * 31 % 100 >= 50) ++cells;
  return cells > 31 ? 31 : cells;
}

void StartProgressBar(std::string_view percent_text, std::string_view title, int n) {
  if (n < 0 || n >= kStatusSlotCount) return;
#ifdef TABULON_DOS_FLAVOUR
  IdleCallDos();  // DOS: the time slice goes to OS/2 when it runs the program, no pause
#else
  // A short pause that only keeps the previous bar in view: skipped without a terminal.
  DisplayPause(5);
#endif
  StatusSlotRec& slot = StatusSlots()[n];
  slot.cells_drawn = 0;
  slot.percent_shown = kNoPercentField;
  std::string percent(percent_text);
  if (percent.empty()) {
    percent = "\x7F\xED  0%\x7F\xED";
    slot.percent_shown = 0;
  }
  WindowScope scope(slot.window_number);
  if (!scope.ok()) return;
  WriteAt(1, 0, kProgressFrameLine);
  if (!title.empty())
    WriteAt(1, 0, "\x03\x7F[\x7F" + std::string(title.substr(0, 30)) + "\x7F]");
  WriteAt(1, 1, percent + kProgressBarLine);
}

namespace {

// The percent figure's three characters, right-aligned ("  7", " 42", "100").
std::array<char, 3> PercentDigits(int percent) {
  std::array<char, 3> digits{' ', ' ', ' '};
  int at = 2;
  do {
    digits[static_cast<std::size_t>(at--)] = static_cast<char>('0' + percent % 10);
    percent /= 10;
  } while (percent > 0 && at >= 0);
  return digits;
}

// Draws the slot's figure and bar up to `percent` and `cells`, only what changed: the digits
// of the figure from the first one that differs (with its '%', so the window's cursor ends
// where the whole figure left it) and the cells from the last one drawn. Each write is a
// window write, so each checks the break key.
void DrawProgress(StatusSlotRec& slot, int percent, int cells) {
  WindowScope scope(slot.window_number);
  const bool shown = scope.ok();
  if (slot.percent_shown != kNoPercentField && percent > slot.percent_shown) {
    const std::array<char, 3> was = PercentDigits(slot.percent_shown);
    const std::array<char, 3> now = PercentDigits(percent);
    std::size_t first = 0;
    while (first < 2 && was[first] == now[first]) ++first;
    // The figure's highlight, then its changed digits and the '%'.
    char text[2 + 3 + 1] = {'\x7F', '\xED'};
    std::size_t length = 2;
    for (std::size_t i = first; i < 3; ++i) text[length++] = now[i];
    text[length++] = '%';
    if (shown) WriteAt(1 + static_cast<int>(first), 1, std::string_view(text, length));
    slot.percent_shown = static_cast<uint16_t>(percent);
  }
  if (cells > slot.cells_drawn) {
    // The cells from the last one drawn to the new last one, in one write (the highlight
    // lasts over the run of cells as it did over each cell written alone).
    const auto count = static_cast<std::size_t>(cells - slot.cells_drawn + 1);
    char text[2 + 32] = {'~', '\x7F'};
    for (std::size_t i = 0; i < count; ++i) text[2 + i] = '\xFE';
    if (shown) WriteAt(6 + slot.cells_drawn, 1, std::string_view(text, 2 + count));
    slot.cells_drawn = static_cast<uint16_t>(cells);
  }
}

}  // namespace

void UpdateProgressBar(uint32_t done, uint32_t total, int n) {
  if (n < 0 || n >= kStatusSlotCount) return;
  StatusSlotRec& slot = StatusSlots()[n];
  const int percent = ProgressPercent(done, total);
  const int cells = ProgressCells(percent);
  const bool new_figure = slot.percent_shown != kNoPercentField && percent > slot.percent_shown;
  // Most updates change nothing on the screen: they draw nothing and leave the windows alone.
  // (Without a current window the selection below is not undone exactly: that case takes it.)
  if (!new_figure && cells <= slot.cells_drawn && CurrentWindow() != nullptr) return;
  DrawProgress(slot, percent, cells);
}

// The figure is read from the system at most once a second: it is shown several times per
// area, and reading it is far slower than drawing it.
void ShowFreeMemory(int banner_window) {
  if (!CurrentWindow() || banner_window < 0) return;
  static int64_t read_at = -1;
  static long last_kb = 0;
  const int64_t now = ElapsedClockSeconds();
  if (read_at < 0 || now != read_at) {
    last_kb = AvailableKilobytes();
    read_at = now;
  }
  long kb = last_kb;
  if (kb > 99999) kb = 99999;
  std::string figure = std::to_string(kb);
  figure.insert(0, 5 - figure.size(), ' ');
  WindowScope scope(banner_window);
  if (scope.ok()) WriteAt(67, 3, "\xED" + figure);
}

std::string HighlightedLabel(std::string_view label) {
  std::string text("\x7F\xED");
  text += label;
  text += "\x7F\xED";
  return text;
}
