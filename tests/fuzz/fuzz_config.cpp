// The configuration reader over a TABULON.CFG: every keyword, the conditional words, the
// variables, and the ARCHIVER, OKFILE and FILELIST blocks, then the end-of-reading checks. The
// part of the input after a NUL byte is INC.CFG, for INCLUDE.
#include "config/config_output.h"
#include "config/config_reader.h"
#include "foundation/settings.h"
#include "harness.h"

FUZZ_TARGET(config) {
  Settings cfg = FreshRunState();
  std::string main_file, include_file;
  bool has_include = false;
  SplitAtNul(data, size, main_file, include_file, has_include);
  WriteScratchFile("TABULON.CFG", main_file);
  if (has_include) WriteScratchFile("INC.CFG", include_file);
  cfg.config_file_path = (FuzzScratch() / "TABULON.CFG").string();
  ConfigOutput output;
  IdleTime idle = FuzzIdleTime();
  RunCatchingHalt([&cfg, &output, &idle] { ReadConfigFiles(cfg, output, idle); });
  return 0;
}
