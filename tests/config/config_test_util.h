// Helpers of the configuration tests: a fresh reader and settings, and lines run through the
// reader with the exit code they end with (0 when they do not end the run).
#pragma once

#include <string>
#include <vector>

#include "config/config_reader.h"
#include "config/config_reader_state.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"

inline void FreshConfiguration() {
  Cfg() = Settings{};
  Cfg().platform_bits = kPlatformOs2 | kPlatformOs2Build;
  Cfg().start_unix_time = 1700000000;
  Reader() = ConfigReaderState{};
  Run().error_context_text.clear();
}

inline int LineCode(const std::string& line) {
  try {
    ProcessConfigLine(line, Cfg());
  } catch (const RunHalt& halt) {
    return halt.code;
  }
  return 0;
}

// Runs the lines in turn up to the first that ends the run; that line's code, or 0.
inline int Feed(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const int code = LineCode(line);
    if (code != 0) return code;
  }
  return 0;
}
