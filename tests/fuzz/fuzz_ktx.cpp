// The KTX control-file step: the line loop of one *.CTL file (DEL, MOVE, DESC, IDIZ and any
// other words) run against a small file base, with the translation file of area names. The
// input before a NUL byte is the control file; behind it, when there is one, the translation
// file. The input length picks the description width and whether KTXDELETEDIR and
// KTXERRORDIR are set.
#include <string>

#include "config/area_file.h"
#include "foundation/settings.h"
#include "harness.h"
#include "interchange/ktx_control.h"
#include "interchange/list_entry_edit.h"

namespace {

const char kAreaFile[] =
    "AREA ONE\r\n DOWNLOAD ONE\r\nEND AREA\r\n"
    "AREA TWO\r\n DOWNLOAD TWO\r\nEND AREA\r\n"
    "FILEDIVISIONBEGIN NET S10 Menu Net areas\r\n"
    " AREA FIRST\r\n  DOWNLOAD NET\\FIRST\r\n END AREA\r\n"
    "FILEDIVISIONEND\r\n"
    "AREA DISC\r\n DOWNLOAD DISC\r\n TYPE CD\r\nEND AREA\r\n";

void MakeFileBase() {
  WriteScratchFile("AREAS.BBS", kAreaFile);
  WriteScratchFile("ONE/FILES.BBS",
                   "-- Comment line\r\nA.ZIP        First file\r\n"
                   "                             more text\r\nB.TXT        Second\r\n"
                   "GONE.ZIP     offline\r\n");
  WriteScratchFile("ONE/A.ZIP", "PK\x03\x04 not really");
  WriteScratchFile("ONE/B.TXT", "text");
  WriteScratchFile("TWO/FILES.BBS", "C.ZIP        In two\r\n");
  WriteScratchFile("TWO/C.ZIP", "c");
  WriteScratchFile("NET/FIRST/FILES.BBS", "D.ARJ        In net.first\r\nA.ZIP        Same name\r\n");
  WriteScratchFile("NET/FIRST/D.ARJ", "d");
  WriteScratchFile("NET/FIRST/A.ZIP", "a");
  WriteScratchFile("DISC/FILES.BBS", "E.ZIP        On disc\r\n");
  WriteScratchFile("DISC/E.ZIP", "e");
  WriteScratchFile("DEL/.keep", "");
  WriteScratchFile("ERR/.keep", "");
}

}  // namespace

FUZZ_TARGET(ktx) {
  FreshRunState();
  std::string control, translation;
  bool has_translation = false;
  SplitAtNul(data, size, control, translation, has_translation);
  MakeFileBase();
  WriteScratchFile("CTL/FUZZ.CTL", control);
  if (has_translation) {
    WriteScratchFile("TRANS.TXT", translation);
    Cfg().ktx_area_trans_file = "TRANS.TXT";
  }
  Cfg().use_file_division = true;
  Cfg().area_file_path = (FuzzScratch() / "AREAS.BBS").string();
  Cfg().area_file_dir = FuzzScratch().string();
  Cfg().ktx_control_dir = "CTL\\";
  if (size & 1) Cfg().ktx_delete_dir = "DEL\\";
  if (size & 2) Cfg().ktx_error_dir = "ERR\\";
  Cfg().ktx_desc_width = (size & 4) ? 16 : 48;
  if (RunCatchingHalt([] { ReadAreaFile(Cfg()); }) != 0) __builtin_trap();  // the base is sound
  RunCatchingHalt([] { ProcessKtxControlDir(Cfg(), AreaFile().division_list); });
  return 0;
}
