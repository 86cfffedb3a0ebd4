// The list reader over an area's FILES.BBS: entry lines, continuation lines, comment runs,
// paths and wildcards in names, lines kept as they stand, duplicates, checked against a
// download directory of a few files (others named by the list are missing, the rest orphans).
#include <string>

#include "config/config_output.h"
#include "filebase/area_list_reader.h"
#include "filebase/area_list_state.h"
#include "filebase/run_context.h"
#include "foundation/area_records.h"
#include "foundation/dates.h"
#include "foundation/dos_files.h"
#include "foundation/desc_store.h"
#include "foundation/file_base_state.h"
#include "foundation/settings.h"
#include "harness.h"

FUZZ_TARGET(area_list) {
  Settings cfg = FreshRunState();
  WriteScratchFile("DL/FILES.BBS", std::string_view(reinterpret_cast<const char*>(data), size));
  WriteScratchFile("DL/A.ZIP", "a zip");
  WriteScratchFile("DL/README.TXT", "read me");
  WriteScratchFile("DL/LONG FILE NAME.TXT", "long");
  WriteScratchFile("DL/SUB/B.ARJ", "in a subdirectory");
  WriteScratchFile("DL/EMPTY.TXT", "");

  AreaFileState areas;
  DivisionRec* division = NewDivisionRec(areas);
  AreaRec* area = NewAreaRec(areas);
  area->tag = "FUZZ";
  area->download_dir = (FuzzScratch() / "DL").string() + "\\";
  division->areas = area;
  areas.default_division = division;
  cfg.start_unix_time = CurrentUnixTime();
  ConfigOutput config_output;
  RunContext ctx(cfg, config_output, areas);
  ctx.where = {area, division};
  ctx.state.files_bbs_path = area->download_dir + "FILES.BBS";
  RunCatchingHalt([&ctx] {
    DeleteAndCreateFile(DescStoreFile(), "!TBN!.!!!", kModeReadWrite);
    ReadAreaList(ctx);
  });
  return 0;
}
