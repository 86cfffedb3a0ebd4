// Helpers of the configuration tests: a fresh reader and settings, and lines run through the
// reader with the exit code they end with (0 when they do not end the run).
#pragma once

#include <string>
#include <vector>

#include "config/config_output.h"
#include "config/config_reader.h"
#include "config/config_reader_state.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "support/fresh_context.h"

// What the lines of one test build beside the settings (FreshSettings starts it afresh).
inline ConfigOutput& TestOutput() {
  static ConfigOutput output;
  return output;
}

// The reader the lines of one test go through (FreshSettings starts it afresh), filling
// TestOutput(): a block or a condition may span several lines.
inline ConfigReaderState& TestReader() {
  static ConfigReaderState reader = [] {
    ConfigReaderState fresh;
    fresh.output = &TestOutput();
    return fresh;
  }();
  return reader;
}

// A fresh reader filling a fresh TestOutput().
inline void FreshReader() {
  TestOutput() = ConfigOutput{};
  TestReader() = ConfigReaderState{};
  TestReader().output = &TestOutput();
}

// Settings as the start-up leaves them for the lines of one test (the platform of the native
// build, a fixed start time), with a fresh reader and output.
inline Settings FreshSettings() {
  Settings cfg;
  cfg.platform_bits = kPlatformOs2 | kPlatformOs2Build;
  cfg.start_unix_time = 1700000000;
  FreshReader();
  Run().error_context_text.clear();
  return cfg;
}

// The same for the test's settings (TestSettings()).
inline void FreshConfiguration() { TestSettings() = FreshSettings(); }

inline int LineCode(const std::string& line, Settings& cfg) {
  try {
    ProcessConfigLine(TestReader(), line, cfg);
  } catch (const RunHalt& halt) {
    return halt.code;
  }
  return 0;
}
inline int LineCode(const std::string& line) { return LineCode(line, TestSettings()); }

// Runs the lines in turn up to the first that ends the run; that line's code, or 0.
inline int Feed(const std::vector<std::string>& lines, Settings& cfg) {
  for (const std::string& line : lines) {
    const int code = LineCode(line, cfg);
    if (code != 0) return code;
  }
  return 0;
}
inline int Feed(const std::vector<std::string>& lines) { return Feed(lines, TestSettings()); }
