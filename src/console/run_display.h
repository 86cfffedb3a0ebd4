// How a run shows its progress: rows of the main window, the progress bars of the two status
// windows and the free-memory figure. The units of the run (configuration levels, the main run
// over the file base, the control files) show everything through the display in use; the
// program start puts the console form in when it opens its windows. Until then, and in a
// program that opens none, the headless form shows nothing.
#pragma once

#include <cstdint>
#include <string_view>

enum class StatusWindow : uint8_t { kLeft, kRight };

class RunDisplay {
 public:
  virtual ~RunDisplay() = default;
  // Window text (with its control bytes) to the main window, written as it stands.
  virtual void WriteMain(std::string_view text) = 0;
  // On the current row of the current window: cursor to column 1, the text, the rest of the
  // row cleared (the rows of the configuration levels).
  virtual void ShowRow(std::string_view text) = 0;
  // Resets the progress bar of a status window with a step label (the percent field) and a title.
  virtual void StartProgress(std::string_view label, std::string_view title,
                             StatusWindow window) = 0;
  virtual void UpdateProgress(uint32_t done, uint32_t total, StatusWindow window) = 0;
  virtual void ShowFreeMemory() = 0;
  // The banner says that the run is in debug mode.
  virtual void MarkDebugMode() = 0;
};

// Shows nothing.
class HeadlessDisplay : public RunDisplay {
 public:
  void WriteMain(std::string_view) override {}
  void ShowRow(std::string_view) override {}
  void StartProgress(std::string_view, std::string_view, StatusWindow) override {}
  void UpdateProgress(uint32_t, uint32_t, StatusWindow) override {}
  void ShowFreeMemory() override {}
  void MarkDebugMode() override {}
};

// The console windows: the main window and the banner window are the ones given, the status
// windows are the two progress-bar slots (left 0, right 1).
class ConsoleDisplay : public RunDisplay {
 public:
  ConsoleDisplay(int main_window, int banner_window)
      : main_window_(main_window), banner_window_(banner_window) {}
  void WriteMain(std::string_view text) override;
  void ShowRow(std::string_view text) override;
  void StartProgress(std::string_view label, std::string_view title,
                     StatusWindow window) override;
  void UpdateProgress(uint32_t done, uint32_t total, StatusWindow window) override;
  void ShowFreeMemory() override;
  void MarkDebugMode() override;

 private:
  int main_window_;
  int banner_window_;
};

// The display in use (the headless one until a program start sets another).
RunDisplay& Display();
// Puts `display` in use; it must live until it is replaced. nullptr puts the headless one back.
void SetDisplay(RunDisplay* display);

// Puts a display in use for a scope and the earlier one back at its end.
class ScopedDisplay {
 public:
  explicit ScopedDisplay(RunDisplay& display) : saved_(&Display()) { SetDisplay(&display); }
  ~ScopedDisplay() { SetDisplay(saved_); }
  ScopedDisplay(const ScopedDisplay&) = delete;
  ScopedDisplay& operator=(const ScopedDisplay&) = delete;

 private:
  RunDisplay* saved_;
};
