// Helpers of the configuration tests: a fresh reader and settings, and one line run through
// the reader with the exit code it ends with (0 when it does not end the run).
#pragma once

#include <string>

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
    ProcessConfigLine(line);
  } catch (const RunHalt& halt) {
    return halt.code;
  }
  return 0;
}
