// A display for tests: every call it gets becomes one line of `calls`, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/run_display.h"

// Turns the display calls of a run into text lines that a test compares in order, such as "update
// left 3/10" for 3 of 10 done in the left window. The overrides draw nothing; they copy their
// texts into `calls`, which grows until the test empties it, so the lines outlast the views passed
// in.
class RecordingDisplay : public RunDisplay {
 public:
  std::vector<std::string> calls;

  void WriteMain(std::string_view text) override { calls.push_back("main " + std::string(text)); }
  void ShowRow(std::string_view text) override { calls.push_back("row " + std::string(text)); }
  void StartProgress(std::string_view label, std::string_view title,
                     StatusWindow window) override {
    calls.push_back("start " + Side(window) + " " + std::string(label) + "|" +
                    std::string(title));
  }
  void UpdateProgress(uint32_t done, uint32_t total, StatusWindow window) override {
    calls.push_back("update " + Side(window) + " " + std::to_string(done) + "/" +
                    std::to_string(total));
  }
  void ShowFreeMemory() override { calls.push_back("memory"); }
  void MarkDebugMode() override { calls.push_back("debug"); }

 private:
  // Any window other than kLeft is written as "right".
  static std::string Side(StatusWindow window) {
    return window == StatusWindow::kLeft ? "left" : "right";
  }
};
