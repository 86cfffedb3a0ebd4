// The progress bars of the status windows and the free-memory figure of the banner window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kStatusSlotCount = 11;  // window numbers 0 to 10
constexpr uint16_t kNoPercentField = 255;

struct WindowRec;

// StatusSlotRec: one per window number.
struct StatusSlotRec {
  uint16_t cells_drawn = 0;
  uint16_t percent_shown = kNoPercentField;  // 255: no percent field shown
  int window_number = -1;                    // the status window, -1 when none
};

std::array<StatusSlotRec, kStatusSlotCount>& StatusSlots();

// What a started bar draws: the frame line of its first row, and the empty bar behind the
// percent field of its second.
extern const std::string kProgressFrameLine;
extern const std::string kProgressBarLine;

// Resets slot n and draws its frame line (with the title) and an empty bar.
// A progress bar's label shown in the highlight colour ("IDX ", "DUP ", ...).
std::string HighlightedLabel(std::string_view label);
void StartProgressBar(std::string_view percent_text, std::string_view title, int n);
// Shows done of total on slot n's bar; the bar only grows.
void UpdateProgressBar(uint32_t done, uint32_t total, int n);
// The free heap in KB at column 67 of row 3 of the banner window (none: -1, nothing shown).
void ShowFreeMemory(int banner_window);
// Percent and cells of a progress bar (exposed for tests).
int ProgressPercent(uint32_t done, uint32_t total);
int ProgressCells(int percent);
