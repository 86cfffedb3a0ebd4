// The area-file reader over an AREAS.BBS: FILEAREA / AREA blocks, nested file divisions, their
// keywords, INCLUDE and END. The part of the input after a NUL byte is INC.BBS, for INCLUDE.
// The input length picks the SORTAREAFILE mode.
#include "config/area_file.h"
#include "foundation/area_records.h"
#include "foundation/settings.h"
#include "harness.h"

FUZZ_TARGET(area_file) {
  Settings cfg = FreshRunState();
  std::string area_file, include_file;
  bool has_include = false;
  SplitAtNul(data, size, area_file, include_file, has_include);
  WriteScratchFile("AREAS.BBS", area_file);
  if (has_include) WriteScratchFile("INC.BBS", include_file);
  cfg.area_file_path = (FuzzScratch() / "AREAS.BBS").string();
  cfg.area_file_dir = FuzzScratch().string();
  cfg.use_file_division = true;
  cfg.sort_area_file_mode = static_cast<uint8_t>(size % 4);
  AreaFileState areas;
  RunCatchingHalt([&cfg, &areas] { ReadAreaFile(cfg, areas); });
  return 0;
}
